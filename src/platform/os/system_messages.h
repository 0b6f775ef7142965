#pragma once
// What each system says about its own error codes; os_error.cpp writes the host's texts from it.
#include <string>
#include <system_error>

namespace paneloom::platform::os {

/** The system's message for one of its codes (errno, or a Win32 code), without a line break. */
std::string system_message(int code);

/** The system's own code for a failure the C++ library reports. */
int system_code_of(const std::error_code& code);

/** The system's code for an operation cancelled before it was done. */
int cancelled_code();

}  // namespace paneloom::platform::os

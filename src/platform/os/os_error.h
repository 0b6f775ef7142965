#pragma once
// Operating-system failures in the form the interface receives them. A system's own error codes
// stay in this layer: the rest of the host hands over error kinds, never raw numbers.
#include <string>
#include <system_error>

#include "base/result.h"

namespace paneloom::platform::os {

/** The system's message for one of its own error codes (errno, or a Win32 code), then " (os error N)". */
std::string os_error_text(int code);

/** The same text as an error value. */
Err os_error(int code);

/**
 * The text of a failure the C++ library reports: a system-category code is the system's own; a
 * generic (errno) one is told as this system's matching failure.
 */
std::string error_text(const std::error_code& code);

/** The system's text for an operation cancelled before it was done. */
std::string cancelled_error_text();

}  // namespace paneloom::platform::os

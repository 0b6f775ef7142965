/*
 * Turns system error codes into the text the interface receives: the system's message followed by
 * " (os error N)".
 */
#include "platform/os/os_error.h"

#include "platform/os/system_messages.h"

namespace paneloom::platform::os {

std::string os_error_text(int code) {
  return system_message(code) + " (os error " + std::to_string(code) + ")";
}

Err os_error(int code) { return Err{os_error_text(code)}; }

// A std::error_code is first turned into this system's own code, so it reads like a native
// failure.
std::string error_text(const std::error_code& code) { return os_error_text(system_code_of(code)); }

std::string cancelled_error_text() { return os_error_text(cancelled_code()); }

}  // namespace paneloom::platform::os

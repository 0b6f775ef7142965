#include <string.h>

#include <cerrno>

#include "platform/os/os_error.h"

namespace paneloom::platform::os {

std::string os_error_text(int code) {
  char buffer[256];
  // The GNU strerror_r: thread-safe, may answer a static text instead of filling the buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

Err os_error(int code) { return Err{os_error_text(code)}; }

// Both categories hold errno values here.
std::string error_text(const std::error_code& code) { return os_error_text(code.value()); }

std::string cancelled_error_text() { return os_error_text(ECANCELED); }

}  // namespace paneloom::platform::os

#include "platform/os/os_error.h"

#include <string.h>

namespace paneloom::os {

std::string os_error_text(int code) {
  char buffer[256];
  // The GNU strerror_r: thread-safe, may answer a static text instead of filling the buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(code) + ")";
}

Err os_error(int code) { return Err{os_error_text(code)}; }

}  // namespace paneloom::os

#include <string.h>

#include <cerrno>

#include "platform/os/system_messages.h"

namespace paneloom::platform::os {

std::string system_message(int code) {
  char buffer[256];
  // The GNU strerror_r: thread-safe, may answer a static text instead of filling the buffer.
  return strerror_r(code, buffer, sizeof buffer);
}

// Both categories hold errno values here.
int system_code_of(const std::error_code& code) { return code.value(); }

int cancelled_code() { return ECANCELED; }

}  // namespace paneloom::platform::os

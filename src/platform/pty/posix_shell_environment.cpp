// Environments on POSIX: the process's variables, names compared exactly.
#include <unistd.h>

#include <cerrno>

#include "platform/os/os_error.h"
#include "platform/os/posix_helper_environment.h"
#include "platform/pty/command.h"

namespace paneloom::platform::pty {

bool VariableNameLess::operator()(std::string_view left, std::string_view right) const {
  return left < right;
}

Environment host_environment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    env.insert_or_assign(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  // What the host set for the web engine's processes is not the shells'.
  for (const auto& name : platform::os::helper_only_variables()) env.erase(name);
  return env;
}

CommandEnvironment base_environment() {
  const Environment host = host_environment();
  return CommandEnvironment(host.begin(), host.end());
}

std::size_t environment_limit() {
  // Arguments and environment share this room; it is at least the 128 KiB older kernels gave.
  const long room = ::sysconf(_SC_ARG_MAX);
  return room > 0 ? static_cast<std::size_t>(room) : std::size_t{128} << 10;
}

std::string environment_too_large_text() { return platform::os::os_error_text(E2BIG); }

}  // namespace paneloom::platform::pty

// Environments on POSIX: the process's variables, names compared exactly.
#include <unistd.h>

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
  return env;
}

CommandEnvironment base_environment() {
  const Environment host = host_environment();
  return CommandEnvironment(host.begin(), host.end());
}

}  // namespace paneloom::platform::pty

#include "platform/pty/command.h"

#include <unistd.h>

namespace paneloom::platform::pty {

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

Command::Command(std::string program) : program_(std::move(program)), env_(host_environment()) {}

void Command::set_env(std::string name, std::string value) {
  env_.insert_or_assign(std::move(name), std::move(value));
}

void Command::unset_env(std::string_view name) {
  if (auto found = env_.find(name); found != env_.end()) env_.erase(found);
}

const std::string* Command::find_env(std::string_view name) const {
  auto found = env_.find(name);
  return found == env_.end() ? nullptr : &found->second;
}

}  // namespace paneloom::platform::pty

#include "platform/pty/command.h"

namespace paneloom::platform::pty {

void assign_variable(CommandEnvironment& env, std::string name, std::string value) {
  // Erased first, so that a name matching in another case replaces the entry's spelling too.
  if (auto found = env.find(name); found != env.end()) env.erase(found);
  env.emplace(std::move(name), std::move(value));
}

Command::Command(std::string program) : program_(std::move(program)), env_(base_environment()) {}

void Command::set_env(std::string name, std::string value) {
  assign_variable(env_, std::move(name), std::move(value));
}

void Command::unset_env(std::string_view name) {
  if (auto found = env_.find(name); found != env_.end()) env_.erase(found);
}

const std::string* Command::find_env(std::string_view name) const {
  auto found = env_.find(name);
  return found == env_.end() ? nullptr : &found->second;
}

}  // namespace paneloom::platform::pty

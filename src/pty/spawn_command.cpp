#include "pty/spawn_command.h"

#include <algorithm>

#include "pty/env_expansion.h"

namespace paneloom::pty {

namespace {

// As the system counts a variable: name, "=", value, terminator.
std::size_t entry_size(std::string_view name, std::string_view value) {
  return name.size() + value.size() + 2;
}

}  // namespace

Result<platform::pty::Command> compose_command(const SpawnOpts& opts) {
  platform::pty::Command command(opts.shell);
  for (const auto& arg : opts.args) command.arg(arg);
  if (opts.cwd && !opts.cwd->empty()) command.cwd(*opts.cwd);
  command.set_env("TERM", "xterm-256color");
  command.set_env("COLORTERM", "truecolor");
  command.set_env("TERM_PROGRAM", "Paneloom");

  // Counted as the environment is built, so that a value referring to itself again and again
  // stops at the system's bound instead of growing past memory.
  const std::size_t limit = platform::pty::environment_limit();
  std::size_t used = 0;
  for (const auto& [name, value] : command.env()) used += entry_size(name, value);
  const auto drop = [&](std::string_view name) {
    const auto& env = command.env();
    if (const auto old = env.find(name); old != env.end()) used -= entry_size(old->first, old->second);
  };

  // Read again here rather than copied from the command, which already holds the three above.
  platform::pty::Environment lookup = platform::pty::host_environment();
  for (const auto& mutation : opts.env) {
    if (const auto* unset = std::get_if<EnvUnset>(&mutation)) {
      if (auto found = lookup.find(unset->key); found != lookup.end()) lookup.erase(found);
      drop(unset->key);
      command.unset_env(unset->key);
      continue;
    }
    const auto& set = std::get<EnvSet>(mutation);
    if (set.key.empty()) continue;
    drop(set.key);
    const std::size_t room = limit - std::min(limit, used + entry_size(set.key, {}));
    std::optional<std::string> expanded = expand_env_value(set.value, lookup, room);
    if (!expanded || used + entry_size(set.key, *expanded) > limit)
      return Err{platform::pty::environment_too_large_text()};
    used += entry_size(set.key, *expanded);
    lookup.insert_or_assign(set.key, *expanded);
    command.set_env(set.key, std::move(*expanded));
  }
  if (used > limit) return Err{platform::pty::environment_too_large_text()};
  return command;
}

}  // namespace paneloom::pty

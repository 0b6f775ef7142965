#include "pty/spawn_command.h"

#include "pty/env_expansion.h"

namespace paneloom::pty {

platform::pty::Command compose_command(const SpawnOpts& opts) {
  platform::pty::Command command(opts.shell);
  for (const auto& arg : opts.args) command.arg(arg);
  if (opts.cwd && !opts.cwd->empty()) command.cwd(*opts.cwd);
  command.set_env("TERM", "xterm-256color");
  command.set_env("COLORTERM", "truecolor");
  command.set_env("TERM_PROGRAM", "Paneloom");

  // Read again here rather than copied from the command, which already holds the three above.
  platform::pty::Environment lookup = platform::pty::host_environment();
  for (const auto& mutation : opts.env) {
    if (const auto* unset = std::get_if<EnvUnset>(&mutation)) {
      if (auto found = lookup.find(unset->key); found != lookup.end()) lookup.erase(found);
      command.unset_env(unset->key);
      continue;
    }
    const auto& set = std::get<EnvSet>(mutation);
    if (set.key.empty()) continue;
    std::string expanded = expand_env_value(set.value, lookup);
    lookup.insert_or_assign(set.key, expanded);
    command.set_env(set.key, std::move(expanded));
  }
  return command;
}

}  // namespace paneloom::pty

/*
 * Builds the list that detect_shells reports by probing fixed locations for each shell's program.
 * A candidate path is an environment variable's value joined with a relative path, or a PATH entry
 * joined with the program name, and it counts only when a file exists there. add_if_found appends
 * one ShellInfo per program found, so the list keeps the fixed order PowerShell, Windows
 * PowerShell, Command Prompt, Git Bash, WSL and leaves out absent shells. shells_to_json turns
 * that list into the answer array.
 */
#include "lib/commands/shells.h"

#include <optional>
#include <string_view>

#include "platform/os/environment.h"
#include "platform/os/paths.h"

namespace paneloom::lib::commands {

namespace {

/** The variable's value joined with the relative path, when that names a file. */
std::optional<std::string> probe_env_path(std::string_view variable, std::string_view relative) {
  const auto base = platform::os::env_var(variable);
  // An unset variable ends this candidate without an error, so the caller simply moves on to the
  // next one.
  if (!base) return std::nullopt;
  std::string candidate = platform::os::join_path(*base, relative);
  if (!platform::os::is_file(candidate)) return std::nullopt;
  return candidate;
}

/** The first of the (variable, relative path) candidates that names a file. */
std::optional<std::string> probe_first(
    std::initializer_list<std::pair<std::string_view, std::string_view>> candidates) {
  // Candidates are tried in the order listed, so a pwsh.exe under ProgramFiles wins over one under
  // ProgramW6432 even when both exist.
  for (const auto& [variable, relative] : candidates)
    if (auto found = probe_env_path(variable, relative)) return found;
  return std::nullopt;
}

/** Every non-empty entry of PATH, used exactly as written (no trimming, no unquoting). */
std::optional<std::string> find_on_path(std::string_view program) {
  // The first entry whose join with the program names a file is the answer, so earlier PATH
  // entries take precedence over later ones.
  const auto path = platform::os::env_var("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (!rest.empty()) {
    // For "C:\a;;C:\b" the entries are "C:\a", "" and "C:\b", and the empty one is skipped. A
    // trailing ';' leaves rest empty, which ends the loop.
    const auto separator = rest.find(';');
    const std::string_view entry = rest.substr(0, separator);
    // With no separator left, rest becomes empty, so this entry is the last one examined.
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    if (entry.empty()) continue;
    std::string candidate = platform::os::join_path(entry, program);
    if (platform::os::is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// A program that was not found adds nothing, so absent shells leave no gap and no placeholder in
// the list.
void add_if_found(std::vector<ShellInfo>& shells, std::optional<std::string> program, std::string id,
                  std::string name, std::vector<std::string> args) {
  if (program) shells.push_back({std::move(id), std::move(name), std::move(*program), std::move(args)});
}

}  // namespace

std::vector<ShellInfo> detect_shells() {
  std::vector<ShellInfo> shells;

  auto pwsh = find_on_path("pwsh.exe");
  // PATH takes precedence: the install folders are probed only when no pwsh.exe was found on PATH.
  if (!pwsh)
    pwsh = probe_first({{"ProgramFiles", "PowerShell\\7\\pwsh.exe"},
                        {"ProgramW6432", "PowerShell\\7\\pwsh.exe"},
                        {"LOCALAPPDATA", "Microsoft\\WindowsApps\\pwsh.exe"}});
  add_if_found(shells, std::move(pwsh), "pwsh", "PowerShell", {"-NoLogo"});

  // Windows PowerShell, Command Prompt and WSL are looked for only under SystemRoot, never on
  // PATH.
  add_if_found(shells, probe_env_path("SystemRoot", "System32\\WindowsPowerShell\\v1.0\\powershell.exe"),
               "powershell", "Windows PowerShell", {"-NoLogo"});
  add_if_found(shells, probe_env_path("SystemRoot", "System32\\cmd.exe"), "cmd", "Command Prompt", {});
  add_if_found(shells,
               probe_first({{"ProgramFiles", "Git\\bin\\bash.exe"},
                            {"ProgramW6432", "Git\\bin\\bash.exe"},
                            {"ProgramFiles(x86)", "Git\\bin\\bash.exe"}}),
               "gitbash", "Git Bash", {"-i", "-l"});
  add_if_found(shells, probe_env_path("SystemRoot", "System32\\wsl.exe"), "wsl", "WSL", {});

  return shells;
}

nlohmann::ordered_json shells_to_json(const std::vector<ShellInfo>& shells) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& shell : shells)
    list.push_back(
        {{"id", shell.id}, {"name", shell.name}, {"program", shell.program}, {"args", shell.args}});
  return list;
}

}  // namespace paneloom::lib::commands

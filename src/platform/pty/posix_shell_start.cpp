/*
 * Checks a command, works out the file to run and the folder to start in, then starts it as a
 * child in a new terminal session. spawn_in_terminal refuses NUL bytes anywhere in the program,
 * arguments or environment. It resolves the program along the command's own PATH, picks a working
 * folder and builds a ChildPlan whose argv[0] is the name as given. After start_child succeeds, it
 * hands the pid and the terminal to shell_process.
 */
#include "platform/pty/posix_shell_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/decode_errors.h"
#include "platform/os/linux_child.h"
#include "platform/os/os_error.h"
#include "platform/pty/command_text.h"
#include "platform/pty/posix_shell_process.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  // Requires a regular file that this process may execute, so a folder with the execute bit is not
  // taken.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

std::string resolve_program(const std::string& program, const std::string* path) {
  // A candidate equal to the program itself is never chosen here; that case ends in the unchanged
  // fallback below.
  for (const auto& candidate : platform::os::program_candidates(program, path))
    if (candidate != program && is_executable_file(candidate)) return candidate;
  return program;
}

std::optional<std::string> choose_working_directory(const Command& command) {
  // HOME must be non-empty and an existing folder; with neither folder, the child keeps the
  // parent's.
  if (command.cwd() && is_folder(*command.cwd())) return command.cwd();
  if (const std::string* home = command.find_env("HOME"); home && !home->empty() && is_folder(*home))
    return *home;
  return std::nullopt;
}

Result<std::unique_ptr<ShellProcess>> spawn_in_terminal(const std::string& terminal_path,
                                                        const Command& command,
                                                        std::shared_ptr<const void> terminal) {
  // A NUL would cut a text short and start something other than what was asked for.
  if (holds_nul(command.program()))
    return Err{"invalid encoding for command line argument " + base::quote_string(command.program())};
  // Each argument is checked, and the first one holding a NUL is named in the error.
  for (const auto& arg : command.args())
    if (holds_nul(arg)) return Err{"invalid encoding for command line argument " + base::quote_string(arg)};
  for (const auto& [name, value] : command.env())
    if (holds_nul(name) || holds_nul(value))
      return Err{"invalid encoding for environment variable " + base::quote_string(name)};

  // PATH comes from the command's environment, not this process's, so the lookup matches what the
  // child will see.
  const std::string program = resolve_program(command.program(), command.find_env("PATH"));
  const std::optional<std::string> cwd = choose_working_directory(command);

  // The program's own name as given comes first; the file started is the one resolved.
  std::vector<std::string> args{command.program()};
  args.insert(args.end(), command.args().begin(), command.args().end());
  platform::os::ChildPlan plan{{program}, std::move(args), {}, cwd, terminal_path};
  plan.env.reserve(command.env().size());
  // Entries are built as name=value; empty values still give "name=".
  for (const auto& [name, value] : command.env()) plan.env.push_back(name + "=" + value);
  pid_t pid = 0;
  // The failure keeps its established "posix_spawn" text, though the child is forked and executed here.
  if (const int failed = platform::os::start_child(plan, pid); failed != 0)
    return Err{"posix_spawn `" + command_line_text(program, command.args()) + "` in cwd `" + cwd_text(cwd) +
               "` failed: " + os_error_text(failed)};
  // The terminal moves into the shell process, which holds it until the session has been swept.
  return shell_process(pid, std::move(terminal));
}

}  // namespace paneloom::platform::pty

#pragma once
// Starting a command in a POSIX terminal.
#include <memory>
#include <string>

#include "platform/pty/pseudo_terminal.h"

namespace paneloom::platform::pty {

/**
 * The program as it will be run: a text holding "/" as given; otherwise the first executable file
 * along `path` (":"-separated, an empty entry meaning the current folder); otherwise unchanged.
 */
std::string resolve_program(const std::string& program, const std::string* path);

/** The command's folder when it exists, else its environment's HOME when that exists, else none. */
std::optional<std::string> choose_working_directory(const Command& command);

/**
 * Starts the command in a new session whose controlling terminal is the one at `terminal_path`;
 * the shell process holds `terminal` (its controlling side) as shell_process says.
 */
Result<std::unique_ptr<ShellProcess>> spawn_in_terminal(const std::string& terminal_path,
                                                        const Command& command,
                                                        std::shared_ptr<const void> terminal);

}  // namespace paneloom::platform::pty

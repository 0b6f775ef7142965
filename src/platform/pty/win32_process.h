#pragma once
// Starting a command in a Windows pseudo-console, and the process that results.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/pty/pseudo_terminal.h"

namespace paneloom::platform::pty {

/**
 * The program, then each argument after one space, quoted the Windows way. A NUL in any of them is
 * refused, since the system would cut the text there.
 */
Result<std::string> build_command_line(const std::string& program, const std::vector<std::string>& args);

/** Every variable as name=value and a NUL, in the environment's (lower-cased name) order, then a NUL. */
Result<std::wstring> build_environment_block(const CommandEnvironment& env);

/** The command's folder when it exists, else its environment's USERPROFILE when that exists, else none. */
std::optional<std::string> choose_working_directory(const Command& command);

/** Starts the command with the console as its standard streams. */
Result<std::unique_ptr<ShellProcess>> spawn_in_console(HPCON console, const Command& command);

}  // namespace paneloom::platform::pty

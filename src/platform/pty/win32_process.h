#pragma once
// Starting a command in a Windows pseudo-console, and the process that results.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pty/pseudo_terminal.h"

namespace paneloom::platform::pty {

/**
 * The program, then each argument after one space, quoted the Windows way. A NUL in any of them is
 * refused, since the system would cut the text there.
 */
Result<std::string> build_command_line(const std::string& program, const std::vector<std::string>& args);

/**
 * Whether the system would run the program through cmd.exe: its name ends in .bat or .cmd, in any
 * case, once the trailing dots and spaces the system ignores are dropped.
 */
bool is_batch_file(std::string_view program);

/**
 * The command line that runs a batch file through cmd.exe with nothing in it re-read as commands:
 * `cmd.exe /d /e:ON /v:OFF /s /c ""script" args"`, each argument bare when it holds only letters,
 * digits, non-ASCII text and `#$*+-./:?@\_`, else between double quotes with its own double quotes
 * doubled. A % (which cmd.exe expands even between quotes), a line break or a NUL in an argument or
 * the script, and a double quote in the script, are refused.
 */
Result<std::string> build_batch_command_line(const std::string& script, const std::vector<std::string>& args);

/** Every variable as name=value and a NUL, in the environment's (lower-cased name) order, then a NUL. */
Result<std::wstring> build_environment_block(const CommandEnvironment& env);

/**
 * The longest working directory a shell can be started in, in UTF-16 units without a trailing
 * separator: the system keeps the folder with one added and its NUL in MAX_PATH.
 */
inline constexpr std::size_t kMaxWorkingDirectory = MAX_PATH - 2;

/** Refuses a command folder longer than kMaxWorkingDirectory, which the system would not start in. */
Status check_working_directory(const Command& command);

/** The command's folder when it exists, else its environment's USERPROFILE when that exists, else none. */
std::optional<std::string> choose_working_directory(const Command& command);

/** Starts the command with the console as its standard streams. */
Result<std::unique_ptr<ShellProcess>> spawn_in_console(HPCON console, const Command& command);

}  // namespace paneloom::platform::pty

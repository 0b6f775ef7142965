#pragma once
// How a command is written in error texts: its command line and its working directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paneloom::platform::pty {

/**
 * Quoted only when empty or holding a space, tab, newline, vertical tab or double quote; a double
 * quote becomes \" and a run of backslashes before one (or before the end) is doubled.
 */
std::string quote_argument(std::string_view text);

/** The program, then each argument after one space, each quoted as above. */
std::string command_line_text(std::string_view program, const std::vector<std::string>& args);

/** Some("…") for a directory, None without one. */
std::string cwd_text(const std::optional<std::string>& directory);

}  // namespace paneloom::platform::pty

#pragma once
// Finding a program the way Windows shells do: along PATH, trying each PATHEXT extension.
#include <string>
#include <string_view>
#include <vector>

#include "platform/pty/command.h"

namespace paneloom::platform::pty {

/** The entries of a Windows path list: ";" separates them, except inside double quotes, which go. */
std::vector<std::string> split_path_list(std::string_view list);

/** The path with the extension of its last part replaced by (or given) `extension`, without a dot. */
std::string with_extension(std::string_view path, std::string_view extension);

/**
 * Along the environment's PATH: for each entry, the entry joined with the program when that is a
 * file, else with the program's extension replaced by each PATHEXT entry (".EXE" without PATHEXT)
 * in turn. The program unchanged when nothing is found or there is no PATH.
 */
std::string resolve_program(const std::string& program, const CommandEnvironment& env);

}  // namespace paneloom::platform::pty

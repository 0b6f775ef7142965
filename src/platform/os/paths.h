#pragma once
// Paths as the Windows services take them: "\" and "/" both separate folders.
#include <string>
#include <string_view>

namespace paneloom::os {

/**
 * Appends a relative path the Windows way: a "\" goes between only when the base is not empty,
 * does not already end in "\" or "/", and is not a bare drive such as "C:".
 */
std::string join_path(std::string_view base, std::string_view relative);

/** The path as this system's file calls take it: on POSIX every "\" becomes "/"; Windows takes it as is. */
std::string native_path(std::string_view path);

/** True when the path leads (following links) to an existing entry that is not a folder. */
bool is_file(std::string_view path);

}  // namespace paneloom::os

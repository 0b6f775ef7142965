#pragma once
// Paths as the Windows services take them (join_path), and as this system takes them (child_path).
#include <string>
#include <string_view>

namespace paneloom::platform::os {

/**
 * Appends a relative path the Windows way: a "\" goes between only when the base is not empty,
 * does not already end in "\" or "/", and is not a bare drive such as "C:".
 */
std::string join_path(std::string_view base, std::string_view relative);

/**
 * A name inside a folder, joined by this system's own rule: on POSIX a "/" goes between unless the
 * base is empty or ends in "/" (a "\\" is an ordinary character there); on Windows as join_path.
 */
std::string child_path(std::string_view base, std::string_view name);

/** The path as this system's file calls take it; taken as it is on both systems. */
std::string native_path(std::string_view path);

/**
 * True when the path leads (following links) to an existing entry that is not a folder. It probes
 * for Windows programs, so on POSIX a "\\" in it separates folders as on Windows.
 */
bool is_file(std::string_view path);

}  // namespace paneloom::platform::os

#pragma once
// Replacing a whole file so that it holds the old or the new content, never a part of one.
#include <string>
#include <string_view>

#include "base/result.h"

namespace paneloom::platform::os {

/**
 * Writes `contents` to a temporary file beside the file, flushes it to disk, renames it over the
 * file and flushes the folder (on Windows the rename is written through). A symbolic link is
 * kept: its final target is replaced instead. On failure the temporary file is removed and the
 * file is left as it was. Only a regular file is ever replaced (see check_file_place). On POSIX
 * the file keeps its owner, and is refused (with a text naming it) when the owner cannot be kept or
 * when it has other hard links, which a rename would part from it.
 *
 * Temporary files are named ".<name>.<pid>.<random>.tmp", unique per save, so concurrent savers
 * never share one. Only a save killed between creating and renaming its temporary file, or one
 * that could neither rename nor remove it, leaves one behind; every later save of the same file
 * first removes those whose process no longer exists, and this process's own, so at most
 * the one of the last cut save can linger.
 */
Status write_file_atomically(std::string_view path, std::string_view contents);

/** The name prefix of the temporary files of a file with this name (".<name>."). */
inline std::string temporary_prefix(std::string_view file_name) { return "." + std::string(file_name) + "."; }

}  // namespace paneloom::platform::os

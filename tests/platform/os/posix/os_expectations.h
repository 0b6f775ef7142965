#pragma once
// What the file and environment services answer on this system, for the cases the POSIX and Win32
// suites share: each system gives its own separators and error texts.

#include <string>

namespace paneloom::testing {

/** The separator of folders in a path. */
inline const std::string kSeparator = "/";
/** The other system's separator: here it is part of a name. */
inline const std::string kOtherSeparator = "\\";
/** A file of the system's own, by its absolute path. */
inline const std::string kSystemFile = "/etc/passwd";

inline std::string folder_read_error() { return "Is a directory (os error 21)"; }
inline std::string folder_replace_error() { return "Is a directory (os error 21)"; }
inline std::string missing_folder_write_error() { return "No such file or directory (os error 2)"; }
inline std::string file_in_the_way_error() { return "File exists (os error 17)"; }
inline std::string file_in_the_way_below_error() { return "Not a directory (os error 20)"; }

}  // namespace paneloom::testing

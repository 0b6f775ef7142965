#pragma once
// What the file and environment services answer on this system, for the cases the POSIX and Win32
// suites share: each system gives its own separators and error texts.

#include <windows.h>

#include <string>

#include "platform/os/os_error.h"

namespace paneloom::testing {

/** The separator of folders in a path. */
inline const std::string kSeparator = "\\";
/** The other system's separator: here it separates folders too. */
inline const std::string kOtherSeparator = "/";
/** A file of the system's own, by its absolute path. */
inline const std::string kSystemFile = "C:\\Windows\\win.ini";

inline std::string folder_read_error() { return platform::os::os_error_text(ERROR_ACCESS_DENIED); }
inline std::string folder_replace_error() { return platform::os::os_error_text(ERROR_ACCESS_DENIED); }
inline std::string missing_folder_write_error() { return platform::os::os_error_text(ERROR_PATH_NOT_FOUND); }
inline std::string file_in_the_way_error() { return platform::os::os_error_text(ERROR_ALREADY_EXISTS); }
inline std::string file_in_the_way_below_error() { return platform::os::os_error_text(ERROR_ALREADY_EXISTS); }

}  // namespace paneloom::testing

#pragma once
// Paths as the Windows file calls take them.
#include <string>
#include <string_view>

#include "base/result.h"

namespace paneloom::platform::os {

/** The path in UTF-16; a path that is not valid text or holds a NUL is "Invalid argument"'s kind. */
Result<std::wstring> wide_path(std::string_view path);

/** The folder above the last component ("" when there is none), trailing separators ignored. */
std::wstring parent_folder(const std::wstring& path);

/** The last component. */
std::wstring file_name(const std::wstring& path);

}  // namespace paneloom::platform::os

#include "platform/os/win32_path.h"

#include <windows.h>

#include "platform/os/os_error.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

constexpr const wchar_t* kSeparators = L"\\/";

}  // namespace

Result<std::wstring> wide_path(std::string_view path) {
  auto wide = to_utf16(path);
  // A NUL would end the path early: the call would act on another file.
  if (!wide || wide->find(L'\0') != std::wstring::npos) return os_error(ERROR_INVALID_NAME);
  return std::move(*wide);
}

std::wstring parent_folder(const std::wstring& path) {
  const auto end = path.find_last_not_of(kSeparators);
  if (end == std::wstring::npos) return {};
  const auto separator = path.find_last_of(kSeparators, end);
  if (separator == std::wstring::npos) return {};
  const auto parent_end = path.find_last_not_of(kSeparators, separator);
  if (parent_end == std::wstring::npos) return path.substr(0, separator + 1);
  // "C:\x" lies in the drive's root "C:\", not in the drive-relative "C:".
  if (path[parent_end] == L':') return path.substr(0, parent_end + 2);
  return path.substr(0, parent_end + 1);
}

std::wstring file_name(const std::wstring& path) {
  const auto separator = path.find_last_of(kSeparators);
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace paneloom::platform::os

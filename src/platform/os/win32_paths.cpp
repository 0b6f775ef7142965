#include <windows.h>

#include "platform/os/paths.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/** A symbolic link or a junction: what it names lies elsewhere. */
bool is_name_surrogate(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

bool passes(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !is_name_surrogate(attributes, reparse_tag);
}

/** Opens for attributes only (no read or write rights); folders open too, with backup semantics. */
UniqueHandle open_for_attributes(const std::wstring& path, DWORD extra_flags) {
  return UniqueHandle(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | extra_flags, nullptr));
}

bool handle_passes(const UniqueHandle& handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) return false;
  return passes(info.FileAttributes, info.ReparseTag);
}

/** The attributes as the entry's folder lists them, for an entry that may not be opened. */
bool listing_passes(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  // dwReserved0 holds the reparse tag of a reparse point.
  return passes(found.dwFileAttributes, found.dwReserved0);
}

}  // namespace

std::string native_path(std::string_view path) { return std::string(path); }

std::string child_path(std::string_view base, std::string_view name) { return join_path(base, name); }

bool is_file(std::string_view path) {
  const auto wide = to_utf16(path);
  // A NUL would end the path early, and a wildcard would make the listing search for a pattern.
  if (!wide || wide->empty() || wide->find_first_of(L"\0*?", 0, 3) != std::wstring::npos) return false;
  if (const UniqueHandle handle = open_for_attributes(*wide, 0); handle.valid()) return handle_passes(handle);
  switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return listing_passes(*wide);
    case ERROR_CANT_ACCESS_FILE:  // an application execution alias: judged by itself, unfollowed
      if (const UniqueHandle entry = open_for_attributes(*wide, FILE_FLAG_OPEN_REPARSE_POINT); entry.valid())
        return handle_passes(entry);
      return false;
    default:
      return false;
  }
}

}  // namespace paneloom::platform::os

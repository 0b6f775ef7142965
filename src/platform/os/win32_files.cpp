#include <windows.h>

#include <cstdint>
#include <cwctype>

#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_path.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

/** The failures that mean the file, or a folder on its path, is not there. */
bool means_missing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return true;
    default:
      return false;
  }
}

/**
 * True when the path names a device or a pipe rather than a file on a drive: the system's own
 * reading of the path, without opening it, since opening a pipe takes the place of its next client.
 */
bool names_a_device(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return false;
  full.resize(length);
  // Reserved names such as NUL, CON or COM1, in any folder, read as "\\.\NUL" and so on.
  if (!full.starts_with(L"\\\\.\\") && !full.starts_with(L"\\\\?\\")) return false;
  const std::wstring_view rest = std::wstring_view(full).substr(4);
  const bool drive = rest.size() >= 2 && rest[1] == L':' && std::iswalpha(rest[0]);
  const bool network = rest.size() >= 4 && ::_wcsnicmp(rest.data(), L"UNC\\", 4) == 0;
  return !drive && !network;
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status create_wide_folders(const std::wstring& path) {
  if (path.empty()) return ok_status();
  if (::CreateDirectoryW(path.c_str(), nullptr)) return ok_status();
  DWORD error = ::GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::wstring parent = parent_folder(path);
    if (!parent.empty() && parent != path) {
      if (auto made = create_wide_folders(parent); !made) return made;
      if (::CreateDirectoryW(path.c_str(), nullptr)) return ok_status();
      error = ::GetLastError();
    }
  }
  // Someone else may have made it meanwhile; only a folder in its place counts as success.
  if (is_folder(path)) return ok_status();
  return os_error(static_cast<int>(error));
}

Result<std::string> read_all(HANDLE file, std::size_t most) {
  std::string bytes;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    if (static_cast<std::uint64_t>(size.QuadPart) > most) return os_error(ERROR_FILE_TOO_LARGE);
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr))
      return os_error(static_cast<int>(::GetLastError()));
    if (got == 0) return bytes;
    bytes.append(buffer, got);
    if (bytes.size() > most) return os_error(ERROR_FILE_TOO_LARGE);
  }
}

}  // namespace

Status check_file_place(std::string_view path, FileUse use) {
  auto wide = wide_path(path);
  // A path the system cannot take fails in the call itself, with the system's text.
  if (!wide) return ok_status();
  if (names_a_device(wide.value())) return not_a_regular_file(path);
  // Attribute access only, following links: a file on a drive opens so without blocking anyone.
  const UniqueHandle entry(::CreateFileW(wide.value().c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // Nothing there, or no way to look: the call's own open then reports it.
  if (!entry.valid()) return ok_status();
  if (::GetFileType(entry.get()) != FILE_TYPE_DISK) return not_a_regular_file(path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(entry.get(), &info)) return ok_status();
  // Folders pass: the calls on them fail as they always have, with access denied.
  if (use == FileUse::replace && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    return os_error(ERROR_ACCESS_DENIED);
  return ok_status();
}

Result<std::optional<std::string>> read_file(std::string_view path, std::size_t most) {
  if (auto place = check_file_place(path, FileUse::read); !place) return std::move(place).take_error();
  auto wide = wide_path(path);
  if (!wide) return std::move(wide).take_error();
  // Others may read, write or delete the file meanwhile. A folder fails here with access denied.
  const UniqueHandle file(::CreateFileW(wide.value().c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (means_missing(error)) return std::optional<std::string>();
    return os_error(static_cast<int>(error));
  }
  // Put in the file's place since the check: a device would never end, a pipe would be consumed.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return not_a_regular_file(path);
  auto bytes = read_all(file.get(), most);
  if (!bytes) return std::move(bytes).take_error();
  return std::optional<std::string>(std::move(bytes).value());
}

Status create_folders(std::string_view path) {
  auto wide = wide_path(path);
  if (!wide) return std::move(wide).take_error();
  return create_wide_folders(wide.value());
}

}  // namespace paneloom::platform::os

#include <windows.h>

#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

#include "platform/os/atomic_write.h"
#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_path.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

constexpr std::wstring_view kTemporarySuffix = L".tmp";
// Attributes a replaced file keeps, as an overwrite in place would keep them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

Err last_error() { return os_error(static_cast<int>(::GetLastError())); }

struct Target {
  std::wstring path;
  std::wstring folder;  // with its trailing separator, or empty for the current folder
  std::wstring name;
  DWORD kept_attributes = 0;
  bool read_only = false;
};

// Another program holding the file open without delete sharing (an editor, a virus scanner, an
// indexer) makes the rename fail for as long as it holds it; such holds are mostly short.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryMs = 50;

std::wstring folder_prefix(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

/** The file a link leads to, so that the link stays and its target gets the new content. */
Result<std::wstring> final_path(HANDLE file) {
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return last_error();
    if (length < resolved.size()) {
      resolved.resize(length);
      return resolved;
    }
    resolved.resize(length);
  }
}

/**
 * Checks the file in place before anything is written (see check_file_place); a folder is refused
 * with the system's access-denied text, as replacing it would be.
 */
Result<Target> inspect(std::string_view text, std::wstring path) {
  if (auto place = check_file_place(text, FileUse::replace); !place) return std::move(place).take_error();
  const UniqueHandle existing(::CreateFileW(path.c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  Target target;
  if (existing.valid()) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(existing.get(), &info)) return last_error();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return os_error(ERROR_ACCESS_DENIED);
    target.kept_attributes = info.dwFileAttributes & kKeptAttributes;
    target.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    const DWORD own = ::GetFileAttributesW(path.c_str());
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      auto resolved = final_path(existing.get());
      if (!resolved) return std::move(resolved).take_error();
      path = std::move(resolved).value();
    }
  } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    return os_error(static_cast<int>(error));
  }
  target.folder = folder_prefix(path);
  target.name = file_name(path);
  target.path = std::move(path);
  return target;
}

std::wstring temporary_name_prefix(const Target& target) {
  return *to_utf16(temporary_prefix(to_utf8_lossy(target.name)));
}

std::wstring random_hex() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t value = generator();
  char text[17];
  auto [end, _] = std::to_chars(text, text + 16, value, 16);
  return std::wstring(text, end);
}

Result<std::pair<UniqueHandle, std::wstring>> create_temporary(const Target& target) {
  const std::wstring prefix =
      target.folder + temporary_name_prefix(target) + std::to_wstring(::GetCurrentProcessId()) + L".";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring path = prefix + random_hex() + std::wstring(kTemporarySuffix);
    UniqueHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      target.kept_attributes != 0 ? target.kept_attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) return std::pair{std::move(file), std::move(path)};
    if (::GetLastError() != ERROR_FILE_EXISTS) return last_error();
  }
  return os_error(ERROR_FILE_EXISTS);
}

Status write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
    if (written == 0) return Err{"failed to write whole buffer"};
    bytes.remove_prefix(written);
  }
  return ok_status();
}

/** The pid in a temporary name of this file, or nothing when the name is not one of ours. */
std::optional<DWORD> temporary_owner(std::wstring_view entry, std::wstring_view prefix) {
  if (!entry.starts_with(prefix) || !entry.ends_with(kTemporarySuffix)) return std::nullopt;
  entry.remove_prefix(prefix.size());
  entry.remove_suffix(kTemporarySuffix.size());
  const auto dot = entry.find(L'.');
  if (dot == 0 || dot == std::wstring_view::npos || dot > 10) return std::nullopt;
  std::uint64_t pid = 0;
  for (const wchar_t c : entry.substr(0, dot)) {
    if (c < L'0' || c > L'9') return std::nullopt;
    pid = pid * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (pid == 0 || pid > MAXDWORD) return std::nullopt;
  return static_cast<DWORD>(pid);
}

bool is_running(DWORD pid) {
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process.valid()) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // refused: it exists
  return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

/**
 * Saves of this process, one at a time: while one holds it, no temporary of ours is being written,
 * so those the tidy-up finds are left from a save whose removal failed, and go.
 */
std::mutex& saves_of_this_process() {
  static std::mutex saves;
  return saves;
}

/** Tidying only: a failure here changes nothing about the save. */
void remove_stale_temporaries(const Target& target) {
  const std::wstring prefix = temporary_name_prefix(target);
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = target.folder + prefix + L"*" + std::wstring(kTemporarySuffix);
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const auto owner = temporary_owner(found.cFileName, prefix);
    if (!owner || (*owner != ::GetCurrentProcessId() && is_running(*owner))) continue;
    ::DeleteFileW((target.folder + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

Status replace_with_temporary(const Target& target, std::string_view contents, UniqueHandle file,
                              const std::wstring& temporary) {
  if (auto written = write_all(file.get(), contents); !written) return written;
  if (!::FlushFileBuffers(file.get())) return last_error();
  if (!file.close()) return last_error();
  for (int attempt = 1;; ++attempt) {
    // Write-through: the call returns once the rename itself is on disk.
    if (::MoveFileExW(temporary.c_str(), target.path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return ok_status();
    const DWORD error = ::GetLastError();
    // A read-only file stays refused however long one waits.
    const bool held = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && !target.read_only;
    if (!held || attempt == kReplaceAttempts) return os_error(static_cast<int>(error));
    ::Sleep(kReplaceRetryMs);
  }
}

}  // namespace

Status write_file_atomically(std::string_view path, std::string_view contents) {
  auto wide = wide_path(path);
  if (!wide) return std::move(wide).take_error();
  auto inspected = inspect(path, std::move(wide).value());
  if (!inspected) return std::move(inspected).take_error();
  const Target target = std::move(inspected).value();
  const std::lock_guard one_at_a_time(saves_of_this_process());
  // Tidy first, so leftovers never pile up even when saves keep being cut short.
  remove_stale_temporaries(target);

  auto created = create_temporary(target);
  if (!created) return std::move(created).take_error();
  auto [file, temporary] = std::move(created).value();

  auto replaced = replace_with_temporary(target, contents, std::move(file), temporary);
  if (!replaced) ::DeleteFileW(temporary.c_str());  // a no-op when the rename already took it
  return replaced;
}

}  // namespace paneloom::platform::os

#include <windows.h>

#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/replaced_file.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_path.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

// Attributes a replaced file keeps, as an overwrite in place would keep them.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Another program holding the file open without delete sharing (an editor, a virus scanner, an
// indexer) makes the rename fail for as long as it holds it; such holds are mostly short.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryMs = 50;

Err last_error() { return os_error(static_cast<int>(::GetLastError())); }

struct Target {
  std::wstring path;
  std::wstring folder;  // with its trailing separator, or empty for the current folder
  std::string name;     // as its temporaries are named after it
  DWORD kept_attributes = 0;
  bool read_only = false;
};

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
  target.name = to_utf8_lossy(file_name(path));
  target.path = std::move(path);
  return target;
}

class Win32TemporaryFile final : public TemporaryFile {
 public:
  explicit Win32TemporaryFile(UniqueHandle file) : file_(std::move(file)) {}

  // Its attributes were given as it was created.
  Status take_on_the_replaced_file() override { return ok_status(); }

  Result<std::size_t> write_some(std::string_view bytes) override {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) return last_error();
    return std::size_t{written};
  }

  Status flush_and_close() override {
    if (!::FlushFileBuffers(file_.get())) return last_error();
    if (!file_.close()) return last_error();
    return ok_status();
  }

 private:
  UniqueHandle file_;
};

class Win32ReplacedFile final : public ReplacedFile {
 public:
  explicit Win32ReplacedFile(Target target) : target_(std::move(target)) {}

  const std::string& name() const override { return target_.name; }

  std::vector<std::string> names_in_folder(std::string_view prefix, std::string_view suffix) const override {
    std::vector<std::string> names;
    const std::wstring pattern = target_.folder + *to_utf16(std::string(prefix) + "*" + std::string(suffix));
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      // A name that is not text cannot be one of ours.
      if (auto name = to_utf8(found.cFileName)) names.push_back(std::move(*name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  }

  Result<std::unique_ptr<TemporaryFile>> create_new(const std::string& name) const override {
    UniqueHandle file(::CreateFileW(
        in_folder(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        target_.kept_attributes != 0 ? target_.kept_attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid())
      return std::unique_ptr<TemporaryFile>(std::make_unique<Win32TemporaryFile>(std::move(file)));
    if (::GetLastError() != ERROR_FILE_EXISTS) return last_error();
    return std::unique_ptr<TemporaryFile>();
  }

  Err names_taken() const override { return os_error(ERROR_FILE_EXISTS); }

  Status replace_with(const std::string& name) const override {
    const std::wstring temporary = in_folder(name);
    for (int attempt = 1;; ++attempt) {
      // Write-through: the call returns once the rename itself is on disk.
      if (::MoveFileExW(temporary.c_str(), target_.path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ok_status();
      const DWORD error = ::GetLastError();
      // A read-only file stays refused however long one waits.
      const bool held =
          (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && !target_.read_only;
      if (!held || attempt == kReplaceAttempts) return os_error(static_cast<int>(error));
      ::Sleep(kReplaceRetryMs);
    }
  }

  void remove(const std::string& name) const override { ::DeleteFileW(in_folder(name).c_str()); }

 private:
  // Every name given here is made of the file's own name as text, and so converts.
  std::wstring in_folder(const std::string& name) const { return target_.folder + *to_utf16(name); }

  const Target target_;
};

}  // namespace

Result<std::unique_ptr<ReplacedFile>> find_replaced_file(std::string_view path) {
  auto wide = wide_path(path);
  if (!wide) return std::move(wide).take_error();
  auto inspected = inspect(path, std::move(wide).value());
  if (!inspected) return std::move(inspected).take_error();
  return std::unique_ptr<ReplacedFile>(std::make_unique<Win32ReplacedFile>(std::move(inspected).value()));
}

std::uint64_t this_process_id() { return ::GetCurrentProcessId(); }

bool process_may_run(std::uint64_t id) {
  if (id > MAXDWORD) return true;  // never a process id
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
  if (!process.valid()) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // refused: it exists
  return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace paneloom::platform::os

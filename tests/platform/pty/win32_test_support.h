#pragma once
// Helpers for the Windows pseudo-console suites: the test child, scratch folders and variables.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace paneloom::testing {

/** The console test child, copied beside every suite that starts it. */
inline std::string console_child_path() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(std::wstring(self, length)).parent_path() / "paneloom_console_child.exe")
      .string();
}

/** A fresh folder under the temporary folder, removed with what it holds at the end. */
class ScratchFolder {
 public:
  ScratchFolder() {
    static int count = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("paneloom-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path() const { return path_.string(); }
  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

  /** Creates an empty file, and the folders above it. */
  std::string touch(const std::string& relative) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

/** Sets (or, with no value, removes) a variable of the process for the test's length. */
class ScopedVariable {
 public:
  ScopedVariable(std::wstring name, const std::optional<std::wstring>& value) : name_(std::move(name)) {
    wchar_t buffer[32767];
    const DWORD length = ::GetEnvironmentVariableW(name_.c_str(), buffer, 32767);
    if (length > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND) saved_ = std::wstring(buffer, length);
    ::SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_.c_str(), saved_ ? saved_->c_str() : nullptr); }

 private:
  std::wstring name_;
  std::optional<std::wstring> saved_;
};

}  // namespace paneloom::testing

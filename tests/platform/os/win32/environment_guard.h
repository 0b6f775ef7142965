#pragma once
// Restores the whole process environment when the test ends, so tests may change it freely.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/os/win32_text.h"

namespace paneloom::testing {

/** The environment block's entries ("NAME=value"); the drive entries ("=C:=…") included. */
inline std::vector<std::wstring> environment_entries() {
  std::vector<std::wstring> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0'; entry += entries.back().size() + 1)
    entries.emplace_back(entry);
  ::FreeEnvironmentStringsW(block);
  return entries;
}

/** The name of an entry; a leading "=" belongs to the name. */
inline std::wstring entry_name(const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); }

class EnvironmentGuard {
 public:
  EnvironmentGuard() : saved_(environment_entries()) {}
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  ~EnvironmentGuard() {
    for (const auto& entry : environment_entries())
      ::SetEnvironmentVariableW(entry_name(entry).c_str(), nullptr);
    for (const auto& entry : saved_) {
      const auto equals = entry.find(L'=', 1);
      ::SetEnvironmentVariableW(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str());
    }
  }

  void set(const std::string& name, const std::string& value) {
    set_wide(*platform::os::to_utf16(name), *platform::os::to_utf16(value));
  }
  /** `before`, an unpaired surrogate, then `after`: present, but not text. */
  void set_not_text(const std::string& name, const std::string& before, const std::string& after = "") {
    set_wide(*platform::os::to_utf16(name),
             *platform::os::to_utf16(before) + L'\xD800' + *platform::os::to_utf16(after));
  }
  /** For values that are not valid UTF-8 text, such as an unpaired surrogate. */
  void set_wide(const std::wstring& name, const std::wstring& value) {
    ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  }

  /** The system compares names without regard to case, so one removal removes every spelling. */
  void unset_every_spelling(const std::string& name) {
    ::SetEnvironmentVariableW(platform::os::to_utf16(name)->c_str(), nullptr);
  }

 private:
  std::vector<std::wstring> saved_;
};

}  // namespace paneloom::testing

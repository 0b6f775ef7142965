#pragma once
// Where the console test child is: beside every suite that starts it.
#include <windows.h>

#include <filesystem>
#include <string>

namespace paneloom::testing {

inline std::string console_child_path() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const auto folder = std::filesystem::path(std::wstring(self, length)).parent_path();
  const std::u8string path = (folder / "paneloom_console_child.exe").u8string();
  return std::string(path.begin(), path.end());
}

}  // namespace paneloom::testing

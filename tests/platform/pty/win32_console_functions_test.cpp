/*
 * Tests how the pseudo console functions are found. load_pseudo_console_functions loads a named
 * library and reports a complete record only when all three functions are present; otherwise it
 * unloads the library. It also refuses copies of a library placed in the current folder or on
 * PATH. pseudo_console_functions answers one shared record that, in this test run, points at
 * kernel32's exports. paneloom_fake_conpty.dll is a test library whose CreatePseudoConsole returns
 * kFakeMark.
 */
#include "platform/pty/win32_console_functions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "environment_guard.h"
#include "temp_dir.h"

namespace paneloom::platform::pty {
namespace {

// The stand-in's mark, answered by its CreatePseudoConsole.
constexpr HRESULT kFakeMark = 0x20000017;

// Getting kFakeMark back from create shows the record calls into the loaded library rather than
// into the system's function.
TEST(Win32ConsoleFunctions, a_library_with_all_three_functions_is_used) {
  const auto functions = load_pseudo_console_functions(L"paneloom_fake_conpty.dll");
  ASSERT_TRUE(functions.complete());
  HPCON console = nullptr;
  EXPECT_EQ(functions.create({80, 24}, nullptr, nullptr, 6, &console), kFakeMark);
}

// A null module handle afterwards shows that a library lacking a function is freed again; a
// library that cannot be found simply yields an incomplete record.
TEST(Win32ConsoleFunctions, a_library_lacking_one_is_not_used_and_not_kept_loaded) {
  EXPECT_FALSE(load_pseudo_console_functions(L"paneloom_partial_conpty.dll").complete());
  EXPECT_EQ(::GetModuleHandleW(L"paneloom_partial_conpty.dll"), nullptr);
  EXPECT_FALSE(load_pseudo_console_functions(L"paneloom_no_such_library.dll").complete());
}

// GetModuleFileNameW with a null module gives the test executable's path; its folder is where the
// fake library sits to be copied from.
std::filesystem::path program_folder() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// Both names are placed in a folder that becomes both the current folder and the only PATH entry,
// so loading either must fail and leave nothing loaded, showing the search ignores those places.
TEST(Win32ConsoleFunctions, a_library_planted_in_the_current_folder_or_on_path_is_not_loaded) {
  testing::TempDir planted;
  const auto folder = testing::fs_path(planted.path());
  for (const wchar_t* name : {L"conpty.dll", L"paneloom_planted_conpty.dll"})
    std::filesystem::copy_file(program_folder() / "paneloom_fake_conpty.dll", folder / name);
  wchar_t previous_folder[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, previous_folder), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  testing::EnvironmentGuard environment;
  environment.set("PATH", planted.path());
  for (const wchar_t* name : {L"conpty.dll", L"paneloom_planted_conpty.dll"}) {
    EXPECT_FALSE(load_pseudo_console_functions(name).complete())
        << testing::utf8_text(std::filesystem::path(name));
    EXPECT_EQ(::GetModuleHandleW(name), nullptr) << testing::utf8_text(std::filesystem::path(name));
  }
  ::SetCurrentDirectoryW(previous_folder);
}

// Comparing with kernel32's own exports shows the fallback taken when no conpty.dll is loaded.
TEST(Win32ConsoleFunctions, without_conpty_dll_the_systems_functions_are_used) {
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  const auto& functions = pseudo_console_functions();
  ASSERT_TRUE(functions.complete());
  EXPECT_EQ(reinterpret_cast<void*>(functions.create),
            reinterpret_cast<void*>(::GetProcAddress(kernel32, "CreatePseudoConsole")));
  EXPECT_EQ(reinterpret_cast<void*>(functions.close),
            reinterpret_cast<void*>(::GetProcAddress(kernel32, "ClosePseudoConsole")));
  // Looked up once: every call answers the same record.
  EXPECT_EQ(&pseudo_console_functions(), &functions);
}

}  // namespace
}  // namespace paneloom::platform::pty

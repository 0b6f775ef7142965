#include "platform/pty/win32_console_functions.h"

#include <gtest/gtest.h>

namespace paneloom::platform::pty {
namespace {

// The stand-in's mark, answered by its CreatePseudoConsole.
constexpr HRESULT kFakeMark = 0x20000017;

TEST(Win32ConsoleFunctions, a_library_with_all_three_functions_is_used) {
  const auto functions = load_pseudo_console_functions(L"paneloom_fake_conpty.dll");
  ASSERT_TRUE(functions.complete());
  HPCON console = nullptr;
  EXPECT_EQ(functions.create({80, 24}, nullptr, nullptr, 6, &console), kFakeMark);
}

TEST(Win32ConsoleFunctions, a_library_lacking_one_is_not_used_and_not_kept_loaded) {
  EXPECT_FALSE(load_pseudo_console_functions(L"paneloom_partial_conpty.dll").complete());
  EXPECT_EQ(::GetModuleHandleW(L"paneloom_partial_conpty.dll"), nullptr);
  EXPECT_FALSE(load_pseudo_console_functions(L"paneloom_no_such_library.dll").complete());
}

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

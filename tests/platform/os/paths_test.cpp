/*
 * Checks join_path against a table of a base, a relative part and the expected result. A backslash
 * is added unless the base is empty, already ends in either separator, or is a letter and a colon
 * alone; quotes and spaces are kept as given.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>

namespace paneloom::platform::os {
namespace {

TEST(JoinPath, puts_one_separator_only_where_the_windows_rule_does) {
  struct Case {
    const char* base;
    const char* relative;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\Windows", "System32\\cmd.exe", "C:\\Windows\\System32\\cmd.exe"},
      {"C:\\tools\\", "pwsh.exe", "C:\\tools\\pwsh.exe"},
      {"/opt/win", "System32\\cmd.exe", "/opt/win\\System32\\cmd.exe"},
      {"/opt/win/", "pwsh.exe", "/opt/win/pwsh.exe"},
      {"C:", "pwsh.exe", "C:pwsh.exe"},
      {"z:", "pwsh.exe", "z:pwsh.exe"},
      {"1:", "pwsh.exe", "1:\\pwsh.exe"},
      {"C:x", "pwsh.exe", "C:x\\pwsh.exe"},
      {"", "System32\\cmd.exe", "System32\\cmd.exe"},
      {"\"C:\\quoted\"", "pwsh.exe", "\"C:\\quoted\"\\pwsh.exe"},
      {" spaced ", "pwsh.exe", " spaced \\pwsh.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.base, c.relative), c.joined) << c.base;
}

}  // namespace
}  // namespace paneloom::platform::os

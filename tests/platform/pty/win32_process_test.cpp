/*
 * Tests the Windows process-start helpers without starting anything. build_command_line quotes a
 * program and its arguments. build_batch_command_line wraps a batch file in a cmd.exe line and
 * refuses what cmd.exe would expand. build_environment_block turns a CommandEnvironment into a
 * sorted UTF-16 block, and choose_working_directory picks the start folder. Each returns a result
 * that is either a value or an error text, which the tests compare exactly.
 */
#include "platform/pty/win32_process.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace paneloom::platform::pty {
namespace {

// Only arguments that are empty or hold a space or quote get quotes, inner quotes gain a
// backslash, and a bare "tail\" keeps its trailing backslash unquoted.
TEST(Win32Process, the_command_line_quotes_what_needs_it) {
  const auto line =
      build_command_line("C:\\Program Files\\pwsh.exe", {"-NoLogo", "", "a b", "say \"hi\"", "tail\\"});
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line.value(), R"("C:\Program Files\pwsh.exe" -NoLogo "" "a b" "say \"hi\"" tail\)");
}

// The error quotes the argument with escapes, so a NUL shows as \0; a lone 0xFF byte is shown as
// the UTF-8 replacement character EF BF BD.
TEST(Win32Process, a_nul_or_bytes_that_are_not_utf8_in_the_command_line_are_refused) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"cmd.exe", {"ok", std::string("a\0b", 3)}, R"(invalid encoding for command line argument "a\0b")"},
      {"cmd.exe", {std::string("\\\"\0\n", 4)}, R"(invalid encoding for command line argument "\\\"\0\n")"},
      // Bytes that are not UTF-8 have no form on the command line.
      {"cmd.exe", {"\xFF"}, "invalid encoding for command line argument \"\xEF\xBF\xBD\""},
      // The program too: the system would start whatever its text names before the NUL.
      {std::string("cmd.exe\0x", 9), {}, R"(invalid encoding for command line argument "cmd.exe\0x")"},
  };
  for (const auto& [program, args, error] : cases) {
    const auto line = build_command_line(program, args);
    ASSERT_FALSE(line.ok()) << error;
    EXPECT_EQ(line.error(), error);
  }
}

// The match is case-insensitive and ignores trailing dots and spaces ("t.cmd. . "); only a final
// .bat or .cmd counts, so "t.bat.exe", "t.batch" and a bare "bat" do not.
TEST(Win32Process, batch_files_are_told_by_their_extension_as_the_system_tells_them) {
  for (const char* program : {"t.bat", "C:\\x\\T.CMD", "t.Bat.", "t.cmd. . ", "a b\\run.bat"})
    EXPECT_TRUE(is_batch_file(program)) << program;
  for (const char* program : {"bat", "t.exe", "t.bat.exe", "t.batch", ".ba", "cmd.exe", ""})
    EXPECT_FALSE(is_batch_file(program)) << program;
}

TEST(Win32Process, a_batch_files_arguments_reach_cmd_exe_quoted_where_it_would_act_on_them) {
  const auto line =
      build_batch_command_line("C:\\a b\\t.bat", {"plain-1.x", "", "a b", "x&echo.>S", "x\"&y", "a^b|c",
                                                  "(x)", "a,b;c=d", "!x!", "\xC3\xA9t\xC3\xA9", "tail\\"});
  ASSERT_TRUE(line.ok()) << line.error();
  EXPECT_EQ(
      line.value(),
      R"line(cmd.exe /d /e:ON /v:OFF /s /c ""C:\a b\t.bat" plain-1.x "" "a b" "x&echo.>S" "x""&y" "a^b|c" "(x)" "a,b;c=d" "!x!" )line"
      "\xC3\xA9t\xC3\xA9"
      R"line( tail\")line");
}

// The script path is checked as well as the arguments, and a quote in it is refused with the same
// text; a NUL still reports the encoding error instead.
TEST(Win32Process, what_cmd_exe_would_expand_or_cut_is_refused_for_a_batch_file) {
  const std::string kRefused = "batch file argument holding % or a line break cannot be passed safely: ";
  const struct {
    std::string script;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"t.bat", {"ok", "%PATH%"}, kRefused + R"("%PATH%")"},
      {"t.bat", {"100%"}, kRefused + R"("100%")"},
      {"t.bat", {"a\nb"}, kRefused + R"("a\nb")"},
      {"t.bat", {"a\rb"}, kRefused + R"("a\rb")"},
      {"C:\\100%\\t.bat", {}, kRefused + R"("C:\\100%\\t.bat")"},
      {"C:\\\"x\\t.bat", {}, kRefused + R"("C:\\\"x\\t.bat")"},
      {"t.bat", {std::string("a\0b", 3)}, R"(invalid encoding for command line argument "a\0b")"},
  };
  for (const auto& [script, args, error] : cases) {
    const auto line = build_batch_command_line(script, args);
    ASSERT_FALSE(line.ok()) << error;
    EXPECT_EQ(line.error(), error);
  }
}

// Names compare case-insensitively, so assigning "a" replaces "A" and takes its spelling. Entries
// sort by lower-cased name, so "=C:" (0x3D) comes first. Count: "=C:=C:\x" is 8 plus a NUL, "a=1"
// and "b=2" are 4 each with their NULs, and the closing NUL makes 18.
TEST(Win32Process, the_environment_block_is_utf16_in_lower_cased_name_order) {
  CommandEnvironment env;
  assign_variable(env, "b", "2");
  assign_variable(env, "A", "\xC3\xA9");
  assign_variable(env, "=C:", "C:\\x");
  assign_variable(env, "a", "1");  // replaces A, bringing its case
  const auto block = build_environment_block(env);
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block.value(), std::wstring(L"=C:=C:\\x\0a=1\0b=2\0\0", 18));
}

// An empty environment still ends with the closing NUL pair.
TEST(Win32Process, an_empty_environment_block_is_two_nuls) {
  const auto block = build_environment_block({});
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block.value(), std::wstring(2, L'\0'));
}

// A NUL in a value would split into an extra entry; the error names only the variable.
TEST(Win32Process, a_nul_in_a_variable_is_refused) {
  CommandEnvironment env;
  assign_variable(env, "INJECT", std::string("x\0EVIL=1", 8));
  const auto block = build_environment_block(env);
  ASSERT_FALSE(block.ok());
  EXPECT_EQ(block.error(), R"(invalid encoding for environment variable "INJECT")");
}

// A given cwd is used only when it exists and is a folder; otherwise the user profile is used if
// it exists, and with neither the result is nullopt. An embedded NUL must not shorten the path to
// the real "given" folder.
TEST(Win32Process, the_working_directory_falls_back_to_the_user_profile) {
  testing::TempDir dir;
  const std::string given = dir / "given";
  const std::string profile = dir / "profile";
  std::filesystem::create_directories(testing::fs_path(given));
  std::filesystem::create_directories(testing::fs_path(profile));
  const std::string file = dir / "file";
  testing::write_bytes(file, "");
  const struct {
    const char* row;
    std::optional<std::string> cwd;
    std::optional<std::string> userprofile;
    std::optional<std::string> chosen;
  } cases[] = {
      {"given folder", given, profile, given},
      {"none given", std::nullopt, profile, profile},
      {"missing folder", dir / "missing", profile, profile},
      {"a file is no folder", file, profile, profile},
      {"a NUL cuts nothing short", given + std::string("\0x", 2), profile, profile},
      {"profile missing too", dir / "missing", dir / "gone", std::nullopt},
      {"no profile", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& row : cases) {
    Command command("cmd.exe");
    if (row.cwd) command.cwd(*row.cwd);
    // Setting "UserProfile" and unsetting "USERPROFILE" both reach the same variable, so its
    // lookup ignores case.
    if (row.userprofile)
      command.set_env("UserProfile", *row.userprofile);
    else
      command.unset_env("USERPROFILE");
    EXPECT_EQ(choose_working_directory(command), row.chosen) << row.row;
  }
}

}  // namespace
}  // namespace paneloom::platform::pty

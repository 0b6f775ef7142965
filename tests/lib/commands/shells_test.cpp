/*
 * Checks how detect_shells finds five known shells from environment variables and files on disk,
 * and how shells_to_json turns the result into compact JSON. Each test runs in the DetectShells
 * fixture, which gives a temporary root (root_), helpers that make folders and files under it, and
 * env_ to set, unset or spoil variables. Results are read through program_of, find and ids. Each
 * test lays out files first, sets variables, then detects, since detection looks at disk and
 * environment again on every call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "detect_shells_fixture.h"

namespace paneloom::lib::commands {
namespace {

// With the fixture's starting environment and an empty root, detection yields nothing, and the
// JSON form of an empty list is exactly [] with no spaces.
TEST_F(DetectShells, nothing_found_is_an_empty_json_array) {
  EXPECT_TRUE(detect_shells().empty());
  EXPECT_EQ(shells_to_json(detect_shells()).dump(), "[]");
}

// Every shell's source is laid out once: pwsh on PATH, three under SystemRoot's System32, and bash
// under ProgramFiles. The expected string fixes both the order (pwsh, powershell, cmd, gitbash,
// wsl) and the compact form, with no spaces after commas or colons.
TEST_F(DetectShells, lists_all_five_in_fixed_order_as_compact_json) {
  const std::string bin = make_folder("bin");
  make_file("bin/pwsh.exe");
  make_file("win/System32/WindowsPowerShell/v1.0/powershell.exe");
  make_file("win/System32/cmd.exe");
  make_file("win/System32/wsl.exe");
  make_file("pf/Git/bin/bash.exe");
  // PATH holds a single entry here, so pwsh resolves to that folder joined to pwsh.exe with a
  // backslash.
  env_.set("PATH", bin);
  env_.set("SystemRoot", root_ / "win");
  env_.set("ProgramFiles", root_ / "pf");

  // A JSON string escapes each backslash of a path, the temporary folder's own included.
  const auto in_json = [](const std::string& text) {
    // dump wraps the text in quotes and escapes it; dropping the first and last character leaves
    // only the escaped body, so a root written C:\t\x becomes C:\\t\\x, ready to splice into the
    // expected JSON.
    const std::string quoted = nlohmann::json(text).dump();
    return quoted.substr(1, quoted.size() - 2);
  };
  const std::string win = in_json(root_ / "win");
  const std::string pf = in_json(root_ / "pf");
  const std::string expected =
      R"([{"id":"pwsh","name":"PowerShell","program":")" + in_json(bin) +
      R"(\\pwsh.exe","args":["-NoLogo"]},)" +
      R"({"id":"powershell","name":"Windows PowerShell","program":")" + win +
      R"(\\System32\\WindowsPowerShell\\v1.0\\powershell.exe","args":["-NoLogo"]},)" +
      R"({"id":"cmd","name":"Command Prompt","program":")" + win + R"(\\System32\\cmd.exe","args":[]},)" +
      R"({"id":"gitbash","name":"Git Bash","program":")" + pf +
      R"(\\Git\\bin\\bash.exe","args":["-i","-l"]},)" + R"({"id":"wsl","name":"WSL","program":")" + win +
      R"(\\System32\\wsl.exe","args":[]}])";
  EXPECT_EQ(shells_to_json(detect_shells()).dump(), expected);
}

// PATH is split on semicolons, empty entries are skipped, and every other entry is used exactly as
// written. The first entry holding a regular file named pwsh.exe wins.
TEST_F(DetectShells, path_entries_are_tried_in_order_exactly_as_written) {
  const std::string a = make_folder("a");
  const std::string b = make_folder("b");
  make_file("b/pwsh.exe");
  const std::string both = make_folder("both");
  make_file("both/pwsh.exe");
  make_folder("dir/pwsh.exe");  // a folder named like the program
  const std::string dir = root_ / "dir";

  struct Case {
    const char* label;
    std::string path;
    std::optional<std::string> program;
  };
  // Each case sets the whole of PATH and names the program expected, or nullopt when no entry
  // yields one. For example " both;both ;b" tries " both" and "both " literally, finds neither, so
  // b wins. An entry ending in a backslash or a slash gets no extra backslash before pwsh.exe.
  const Case cases[] = {
      {"empty entries skipped", ";;" + a + ";;" + b + ";", b + "\\pwsh.exe"},
      {"earlier entry wins", both + ";" + b, both + "\\pwsh.exe"},
      {"folder named pwsh.exe is not the program", dir + ";" + b, b + "\\pwsh.exe"},
      {"quoted entry kept with its quotes", "\"" + both + "\";" + b, b + "\\pwsh.exe"},
      {"spaces are not trimmed", " " + both + ";" + both + " ;" + b, b + "\\pwsh.exe"},
      {"trailing backslash gets no second one", b + "\\", b + "\\pwsh.exe"},
      {"trailing slash is kept", b + "/", b + "/pwsh.exe"},
      {"no expansion of references", "%NOPE%;" + b, b + "\\pwsh.exe"},
      {"only empty entries", ";;;", std::nullopt},
      {"no entry passes", a + ";" + dir, std::nullopt},
  };
  for (const auto& c : cases) {
    env_.set("PATH", c.path);
    // The label names the failing case, since every case runs inside this one test.
    EXPECT_EQ(program_of("pwsh"), c.program) << c.label;
  }
}

// pwsh falls back to fixed subfolders only when PATH finds nothing. They are tried under
// ProgramFiles, then ProgramW6432, then LOCALAPPDATA, and an unset variable or a folder without
// the file passes to the next.
TEST_F(DetectShells, pwsh_fallbacks_only_when_path_found_nothing_and_in_their_order) {
  const std::string bin = make_folder("bin");
  make_file("bin/pwsh.exe");
  const std::string empty_bin = make_folder("empty-bin");
  make_file("pf/PowerShell/7/pwsh.exe");
  make_file("w6432/PowerShell/7/pwsh.exe");
  make_file("local/Microsoft/WindowsApps/pwsh.exe");
  const std::string pf = root_ / "pf", w6432 = root_ / "w6432", local = root_ / "local";
  const std::string missing = root_ / "missing";

  struct Case {
    const char* label;
    std::optional<std::string> path, program_files, program_w6432, local_app_data;
    std::optional<std::string> program;
    bool path_not_text = false;  // PATH ends in what this system cannot read as text
  };
  // In "PATH not valid text", PATH is bin, a semicolon and an unreadable tail. Even though bin
  // holds pwsh.exe, the whole variable counts as absent, so ProgramFiles answers.
  const Case cases[] = {
      {"found on PATH: no fallback", bin, pf, w6432, local, bin + "\\pwsh.exe"},
      {"PATH without it", empty_bin, pf, w6432, local, pf + "\\PowerShell\\7\\pwsh.exe"},
      {"PATH not valid text counts as absent", bin + ";", pf, w6432, local, pf + "\\PowerShell\\7\\pwsh.exe",
       true},
      {"ProgramFiles unset", std::nullopt, std::nullopt, w6432, local, w6432 + "\\PowerShell\\7\\pwsh.exe"},
      {"ProgramFiles without it", std::nullopt, missing, w6432, local, w6432 + "\\PowerShell\\7\\pwsh.exe"},
      {"only the user's WindowsApps", std::nullopt, missing, std::nullopt, local,
       local + "\\Microsoft\\WindowsApps\\pwsh.exe"},
      {"nowhere", empty_bin, missing, missing, missing, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case starts with every variable in kVariables cleared, under every spelling of its
    // case, so nothing set by an earlier case leaks in.
    for (const char* name : kVariables) env_.unset_every_spelling(name);
    // set_not_text stores PATH so that it cannot be read as text; the plain set on the next line
    // is skipped for that case.
    if (c.path && c.path_not_text) env_.set_not_text("PATH", *c.path);
    if (c.path && !c.path_not_text) env_.set("PATH", *c.path);
    if (c.program_files) env_.set("ProgramFiles", *c.program_files);
    if (c.program_w6432) env_.set("ProgramW6432", *c.program_w6432);
    if (c.local_app_data) env_.set("LOCALAPPDATA", *c.local_app_data);
    EXPECT_EQ(program_of("pwsh"), c.program) << c.label;
  }
}

// bash.exe is sought under a fixed subfolder of ProgramFiles, ProgramW6432 and ProgramFiles(x86),
// in that order. An unset variable or a folder without the file passes to the next.
TEST_F(DetectShells, git_bash_is_found_through_each_program_folder_in_order) {
  make_file("pf/Git/bin/bash.exe");
  make_file("w6432/Git/bin/bash.exe");
  make_file("x86/Git/bin/bash.exe");
  const std::string pf = root_ / "pf", w6432 = root_ / "w6432", x86 = root_ / "x86";
  const std::string missing = root_ / "missing";

  struct Case {
    const char* label;
    std::optional<std::string> program_files, program_w6432, program_x86;
    std::optional<std::string> program;
  };
  // In "none", ProgramW6432 is unset and the other two point at a folder that does not exist, so
  // no program is found.
  const Case cases[] = {
      {"ProgramFiles first", pf, w6432, x86, pf + "\\Git\\bin\\bash.exe"},
      {"ProgramFiles unset", std::nullopt, w6432, x86, w6432 + "\\Git\\bin\\bash.exe"},
      {"only the x86 folder has it", missing, missing, x86, x86 + "\\Git\\bin\\bash.exe"},
      {"none", missing, std::nullopt, missing, std::nullopt},
  };
  for (const auto& c : cases) {
    for (const char* name : kVariables) env_.unset_every_spelling(name);
    if (c.program_files) env_.set("ProgramFiles", *c.program_files);
    if (c.program_w6432) env_.set("ProgramW6432", *c.program_w6432);
    if (c.program_x86) env_.set("ProgramFiles(x86)", *c.program_x86);
    EXPECT_EQ(program_of("gitbash"), c.program) << c.label;
  }
  // After the loop, ProgramFiles and ProgramFiles(x86) still point at the missing folder and
  // ProgramW6432 is unset. Setting ProgramFiles alone is enough because it is tried first.
  env_.set("ProgramFiles", pf);
  // find returns the whole entry, so its name and args can be checked along with its program.
  const auto bash = find("gitbash");
  ASSERT_TRUE(bash);
  EXPECT_EQ(bash->name, "Git Bash");
  EXPECT_EQ(bash->args, (std::vector<std::string>{"-i", "-l"}));
}

// powershell, cmd and wsl are all found under SystemRoot\System32. Without SystemRoot none is
// listed even though their files exist, and a SystemRoot that cannot be read as text counts as
// unset.
TEST_F(DetectShells, system_root_shells_need_system_root) {
  make_file("win/System32/WindowsPowerShell/v1.0/powershell.exe");
  make_file("win/System32/cmd.exe");
  make_file("win/System32/wsl.exe");
  EXPECT_EQ(ids(detect_shells()), std::vector<std::string>{});

  env_.set("SystemRoot", root_ / "win");
  EXPECT_EQ(ids(detect_shells()), (std::vector<std::string>{"powershell", "cmd", "wsl"}));
  EXPECT_EQ(program_of("cmd"), (root_ / "win") + "\\System32\\cmd.exe");

  env_.set_not_text("SystemRoot", root_ / "win");
  EXPECT_EQ(ids(detect_shells()), std::vector<std::string>{});
}

// Variable names are matched without regard to case, so Path and SYSTEMROOT serve as PATH and
// SystemRoot.
TEST_F(DetectShells, variable_names_match_whatever_their_case) {
  const std::string bin = make_folder("bin");
  make_file("bin/pwsh.exe");
  make_file("win/System32/cmd.exe");
  env_.set("Path", bin);
  env_.set("SYSTEMROOT", root_ / "win");
  EXPECT_EQ(ids(detect_shells()), (std::vector<std::string>{"pwsh", "cmd"}));
}

// An empty SystemRoot is not treated as unset: the program becomes the relative System32\cmd.exe,
// which is tested against the current folder. So the test moves into root_ for the lookup.
TEST_F(DetectShells, an_empty_variable_tests_the_relative_path_against_the_current_folder) {
  make_file("System32/cmd.exe");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root_.path());
  env_.set("SystemRoot", "");
  const auto program = program_of("cmd");
  // The current folder is process-wide, so it is restored right after the lookup, before the
  // result is checked.
  std::filesystem::current_path(previous);
  EXPECT_EQ(program, "System32\\cmd.exe");
}

// No result is kept between calls: the same lookup gives nullopt, then the file once it is made,
// then nullopt again after it is removed.
TEST_F(DetectShells, every_call_looks_again) {
  env_.set("SystemRoot", root_ / "win");
  EXPECT_EQ(program_of("wsl"), std::nullopt);
  const std::string wsl = make_file("win/System32/wsl.exe");
  EXPECT_EQ(program_of("wsl"), (root_ / "win") + "\\System32\\wsl.exe");
  std::filesystem::remove(wsl);
  EXPECT_EQ(program_of("wsl"), std::nullopt);
}

}  // namespace
}  // namespace paneloom::lib::commands

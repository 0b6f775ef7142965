/*
 * Tests the Windows program lookup. split_path_list splits PATH text, with_extension replaces a
 * file name's extension, and resolve_program searches the command's PATH folders in order. In each
 * folder it first tries the name as given, then each PATHEXT extension in its order, with .EXE
 * alone when PATHEXT is unset. A program that is not found, or that has no PATH to search, comes
 * back unchanged, and an absolute program is returned as given.
 */
#include "platform/pty/win32_program_lookup.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace paneloom::platform::pty {
namespace {

// Quotes keep a semicolon inside one entry and are dropped; empty entries, including a trailing
// one, are kept, and an empty list gives one empty entry.
TEST(Win32ProgramLookup, path_lists_split_at_semicolons_outside_quotes) {
  const struct {
    const char* list;
    std::vector<std::string> entries;
  } cases[] = {
      {"C:\\a;C:\\b", {"C:\\a", "C:\\b"}},
      {"\"C:\\x;y\";C:\\z", {"C:\\x;y", "C:\\z"}},
      {"C:\\a;;C:\\b;", {"C:\\a", "", "C:\\b", ""}},
      {"", {""}},
      {"C:\\Program Files\\x", {"C:\\Program Files\\x"}},
  };
  for (const auto& [list, expected] : cases) EXPECT_EQ(split_path_list(list), expected) << list;
}

// Only an extension in the last part is replaced, so "dotted.dir" is untouched. A leading dot does
// not start an extension, and a path ending in a separator is returned as it is.
TEST(Win32ProgramLookup, the_extension_of_the_last_part_is_replaced) {
  const struct {
    const char* path;
    const char* result;
  } cases[] = {
      {"pwsh", "pwsh.EXE"},
      {"C:\\bin\\pwsh", "C:\\bin\\pwsh.EXE"},
      {"C:\\bin\\tool.ps1", "C:\\bin\\tool.EXE"},
      {"C:\\dotted.dir\\tool", "C:\\dotted.dir\\tool.EXE"},
      {"C:\\bin\\.hidden", "C:\\bin\\.hidden.EXE"},
      {"C:\\bin\\", "C:\\bin\\"},
  };
  for (const auto& [path, result] : cases) EXPECT_EQ(with_extension(path, "EXE"), result) << path;
}

// Lets each case row build its environment inline from a brace list.
CommandEnvironment env_of(std::initializer_list<std::pair<const std::string, std::string>> entries) {
  return CommandEnvironment(entries);
}

// "empty" and a folder named "tool" must be passed over. "first" is written in quotes in PATH to
// check that quotes are stripped. "second" and "third" then test extension order within a folder.
TEST(Win32ProgramLookup, programs_are_found_along_path_through_pathext) {
  testing::TempDir dir;
  std::filesystem::create_directories(testing::fs_path(dir / "empty"));
  std::filesystem::create_directories(
      testing::fs_path(dir / "folder\\tool"));  // a folder named like the program
  const std::string tool_cmd = dir / "first\\tool.cmd";
  const std::string tool_exe = dir / "second\\TOOL.exe";
  const std::string plain = dir / "second\\plain";
  const std::string both_cmd = dir / "third\\both.cmd";
  const std::string both_exe = dir / "third\\both.exe";
  for (const auto& file : {tool_cmd, tool_exe, plain, both_cmd, both_exe}) testing::write_bytes(file, "");
  // Rows also spell the variables as "Path" and "pathext", so their names are found regardless of
  // case.
  const std::string path = (dir / "empty") + ";" + (dir / "folder") + ";\"" + (dir / "first") + "\";" +
                           (dir / "second") + ";" + (dir / "third");
  // "PATH order before PATHEXT order" still finds first\tool.cmd under ".EXE;.CMD", because each
  // folder is tried with every extension before the next one. "the name as given first" finds the
  // extensionless file "plain".
  const struct {
    const char* row;
    std::string program;
    CommandEnvironment env;
    std::string resolved;
  } cases[] = {
      {"first PATHEXT entry that exists", "tool", env_of({{"Path", path}, {"PATHEXT", ".COM;.CMD;.EXE"}}),
       tool_cmd},
      {"PATH order before PATHEXT order", "tool", env_of({{"PATH", path}, {"pathext", ".EXE;.CMD"}}),
       tool_cmd},
      {"PATHEXT order", "both", env_of({{"PATH", path}, {"PATHEXT", ".EXE;.CMD"}}), both_exe},
      {"PATHEXT order again", "both", env_of({{"PATH", path}, {"PATHEXT", ".CMD;.EXE"}}), both_cmd},
      {"without PATHEXT only .EXE", "tool", env_of({{"PATH", path}}), tool_exe},
      {"the name as given first", "plain", env_of({{"PATH", path}}), plain},
      {"an extension given is replaced", "tool.ps1", env_of({{"PATH", path}, {"PATHEXT", ".CMD"}}), tool_cmd},
      {"an absolute program", tool_exe, env_of({{"PATH", path}}), tool_exe},
      {"nowhere", "missing", env_of({{"PATH", path}}), "missing"},
      {"no PATH", "tool", env_of({{"PATHEXT", ".CMD"}}), "tool"},
  };
  for (const auto& row : cases) {
    const std::string resolved = resolve_program(row.program, row.env);
    // The file system does not compare case, so neither does this.
    EXPECT_EQ(_stricmp(resolved.c_str(), row.resolved.c_str()), 0) << row.row << ": " << resolved;
  }
}

}  // namespace
}  // namespace paneloom::platform::pty

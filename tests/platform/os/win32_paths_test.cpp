/*
 * Checks is_file, which must pass existing regular files whatever the spelling and refuse
 * everything else, and native_path, which returns a Windows path unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/paths.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::fs_path;
using testing::TempDir;
using testing::write_bytes;

TEST(Win32IsFile, passes_files_in_any_spelling_but_never_folders_or_missing_entries) {
  TempDir dir;
  write_bytes(dir / "file.exe", "x");
  write_bytes(dir / "\xE4\xB8\xAD.exe", "x");
  std::filesystem::create_directories(fs_path(dir / "pwsh.exe"));
  struct Case {
    std::string path;
    bool passes;
  };
  // Case changes, a forward slash and non-ASCII names still find the file. Folders, trailing
  // separators, wildcards, an embedded NUL, an invalid UTF-8 byte and the empty string must all
  // answer false instead of matching.
  const Case cases[] = {
      {dir / "file.exe", true},
      {dir / "FILE.EXE", true},
      {dir.path() + "/file.exe", true},
      {dir / "\xE4\xB8\xAD.exe", true},
      {dir / "pwsh.exe", false},
      {dir / "pwsh.exe\\", false},
      {dir.path(), false},
      {"C:\\", false},
      {dir / "missing.exe", false},
      {dir / "missing\\file.exe", false},
      {dir / "file.exe\\inside", false},
      {dir / "*.exe", false},
      {dir / "file.ex?", false},
      {dir / std::string("file.exe\0.txt", 13), false},
      {"bad\xFF", false},
      {"", false},
  };
  // Each case is checked on its own, and the path is printed if it fails.
  for (const auto& c : cases) EXPECT_EQ(is_file(c.path), c.passes) << c.path;
}

TEST(Win32NativePath, takes_the_path_as_it_is) {
  // Mixed separators are kept as given, with no normalising.
  EXPECT_EQ(native_path("C:\\Windows/System32\\cmd.exe"), "C:\\Windows/System32\\cmd.exe");
}

}  // namespace
}  // namespace paneloom::platform::os

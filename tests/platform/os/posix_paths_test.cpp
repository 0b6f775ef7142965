/*
 * Tests the POSIX path helpers native_path, child_path and is_file, all of which take a backslash
 * as part of a name. is_file is checked against real files, folders and symbolic links built in a
 * TempDir, as well as against /dev/null.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/paths.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::TempDir;
using testing::write_bytes;

// A backslash is an ordinary character of a POSIX name.
TEST(NativePath, takes_the_path_as_it_is) {
  // native_path returns its input unchanged, and the empty path stays empty.
  EXPECT_EQ(native_path("/home/a\\b/c"), "/home/a\\b/c");
  EXPECT_EQ(native_path("plain/path"), "plain/path");
  EXPECT_EQ(native_path(""), "");
}

TEST(ChildPath, puts_one_slash_between_and_never_reads_a_backslash_as_one) {
  struct Case {
    const char* base;
    const char* name;
    const char* joined;
  };
  // Traces: "/home/user/" already ends in a slash, so none is added; "/home/a\\" ends in a
  // backslash, which is not a separator, so a slash follows it; an empty base gives the name
  // alone.
  const Case cases[] = {
      {"/home/user", ".config", "/home/user/.config"},
      {"/home/user/", ".config", "/home/user/.config"},
      {"/home/a\\", ".config", "/home/a\\/.config"},
      {"C:", "x", "C:/x"},
      {"/", "etc", "/etc"},
      {"", "x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(child_path(c.base, c.name), c.joined) << c.base;
}

TEST(IsFile, passes_files_and_links_to_files_but_never_folders_or_missing_entries) {
  TempDir dir;
  write_bytes(dir / "file.exe", "x");
  std::filesystem::create_directory(dir / "pwsh.exe");
  ASSERT_EQ(::symlink((dir / "file.exe").c_str(), (dir / "link-to-file").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "pwsh.exe").c_str(), (dir / "link-to-folder").c_str()), 0);
  // "gone" is never created, so this link dangles.
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "broken-link").c_str()), 0);

  struct Case {
    std::string path;
    bool passes;
  };
  // Links are followed: link-to-file passes, while link-to-folder and broken-link fail. "pwsh.exe"
  // is a folder whatever its name says, and /dev/null passes, so is_file is not limited to regular
  // files.
  const Case cases[] = {
      {dir / "file.exe", true},
      {dir.path() + "\\file.exe", true},
      {dir / "link-to-file", true},
      {"/dev/null", true},
      {dir / "pwsh.exe", false},
      {dir / "link-to-folder", false},
      {dir / "broken-link", false},
      {dir / "missing.exe", false},
      {dir / "missing/file.exe", false},
      {dir / "file.exe/inside", false},
      {"", false},
  };
  // The path is printed on failure, because the table alone does not show which row failed.
  for (const auto& c : cases) EXPECT_EQ(is_file(c.path), c.passes) << c.path;
}

}  // namespace
}  // namespace paneloom::platform::os

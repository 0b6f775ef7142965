/*
 * Tests resolve_program on POSIX, which looks up a bare program name along a colon-separated
 * search list and takes the first entry holding an executable file. A name containing a slash, an
 * empty name, a name found nowhere, or a null search list comes back unchanged. An empty list
 * entry stands for the current folder, and a match there is returned with a "./" prefix.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/pty/posix_shell_start.h"
#include "temp_dir.h"

namespace paneloom::platform::pty {
namespace {

// Writes a short script so the file exists, then sets the mode each case needs: 0644 for a file
// that must be skipped, 0755 for one that may match.
void make_file(const std::string& path, mode_t mode) {
  testing::write_bytes(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), mode);
}

TEST(ProgramLookup, takes_the_first_executable_file_along_path) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "empty");
  make_file(dir / "plain/prog", 0644);  // not executable
  std::filesystem::create_directories(dir / "folder/prog");
  make_file(dir / "first/prog", 0755);
  make_file(dir / "second/prog", 0755);
  // The entries are ordered so that an empty folder, a non-executable file and a folder named prog
  // are each passed over before first/prog wins over second/prog.
  const std::string path = (dir / "empty") + ":" + (dir / "plain") + ":" + (dir / "folder") + ":" +
                           (dir / "first") + ":" + (dir / "second");

  const struct {
    std::string program;
    const std::string* path;
    std::string resolved;
  } cases[] = {
      {"prog", &path, dir / "first/prog"},
      {"missing", &path, "missing"},
      {"prog", nullptr, "prog"},
      // A text naming a folder is used as given, absolute or relative.
      {dir / "second/prog", &path, dir / "second/prog"},
      {"./prog", &path, "./prog"},
      {"sub/prog", &path, "sub/prog"},
      {"", &path, ""},
  };
  for (const auto& [program, search_path, resolved] : cases)
    EXPECT_EQ(resolve_program(program, search_path), resolved) << program;
}

TEST(ProgramLookup, empty_entry_is_the_current_folder) {
  testing::TempDir dir;
  make_file(dir / "here-prog", 0755);
  const auto previous = std::filesystem::current_path();
  // The working folder is process-wide, and only EXPECTs follow this change, so the restoring line
  // below is always reached.
  std::filesystem::current_path(dir.path());
  // The empty entry sits at the start, at the end and in the middle of these lists.
  for (const std::string path : {":/nonexistent", "/nonexistent:", "/nonexistent::/other"})
    EXPECT_EQ(resolve_program("here-prog", &path), "./here-prog") << path;
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace paneloom::platform::pty

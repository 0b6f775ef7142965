/*
 * Tests read_text_file and create_folders on POSIX, each in a fresh TempDir of its own.
 * read_text_file has three kinds of answer: an error text for an entry that is not a regular file,
 * ok with no value for a path that cannot exist, and the file's bytes otherwise. create_folders
 * must make every missing level and accept levels that already exist. A backslash appears in
 * several names to check that it stays an ordinary character and never acts as a separator.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "platform/os/files.h"
#include "special_files.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::TempDir;
using testing::write_bytes;

// A file where a folder of the path should be means that folder is missing too.
TEST(ReadTextFile, a_file_where_a_folder_should_be_is_nothing) {
  TempDir dir;
  // "plain" is a regular file, so both paths below put it where a folder must be; the system
  // answers ENOTDIR rather than ENOENT, yet the read must still treat the file as absent.
  write_bytes(dir / "plain", "x");
  for (const std::string& path :
       std::vector<std::string>{dir / "plain/inside.json", dir / "plain/deeper/inside.json"}) {
    const auto text = read_text_file(path);
    // ok with nullopt means "no such file"; an error here would mean the read refused the path
    // instead.
    ASSERT_TRUE(text.ok()) << path << ": " << text.error();
    EXPECT_EQ(text.value(), std::nullopt) << path;
  }
}

// A blocking open of the FIFO would never return: the child's alarm turns that into a failure.
TEST(ReadTextFile, a_fifo_a_device_or_a_socket_is_refused_without_blocking) {
  TempDir dir;
  testing::make_fifo(dir / "fifo.json");
  testing::make_socket(dir / "socket.json");
  // The link's target is relative, so it resolves inside dir to the FIFO; the check must follow
  // links before judging the type.
  ASSERT_EQ(::symlink("fifo.json", (dir / "link-to-fifo.json").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "link-to-device.json").c_str()), 0);
  const std::string answers = testing::run_in_child([&] {
    ::alarm(60);
    std::string seen;
    for (const char* name : {"fifo.json", "socket.json", "link-to-fifo.json", "link-to-device.json"}) {
      const auto text = read_text_file(dir / name);
      // One line per path, either "read" or the error text, so the parent compares a single string
      // built in the child.
      seen += (text.ok() ? "read" : text.error()) + "\n";
    }
    return seen;
  });
  // All four are refused, and each error names the path as it was given: for the links, the link's
  // own path and not its target.
  EXPECT_EQ(answers, "not a regular file: " + (dir / "fifo.json") + "\nnot a regular file: " +
                         (dir / "socket.json") + "\nnot a regular file: " + (dir / "link-to-fifo.json") +
                         "\nnot a regular file: " + (dir / "link-to-device.json") + "\n");
}

TEST(ReadTextFile, a_backslash_is_part_of_a_name) {
  TempDir dir;
  write_bytes(dir / "sub/file.json", "in the folder");
  // Two different files: one inside folder "sub", and one directly in dir whose name holds a
  // backslash.
  write_bytes(dir / "sub\\file.json", "beside it");
  const auto text = read_text_file(dir.path() + "/sub\\file.json");
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), "beside it");
}

TEST(CreateFolders, creates_every_missing_folder_and_accepts_existing_ones) {
  TempDir dir;
  const std::string nested = dir.path() + "/a\\b/c";
  // "a\\b" is one folder name, so this makes two levels under dir: "a\b", then "c" inside it.
  ASSERT_TRUE(create_folders(nested).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a\\b/c"));
  // A second call on folders that all exist must still succeed.
  const auto again = create_folders(nested);
  EXPECT_TRUE(again.ok()) << again.error();
  // A trailing slash leaves an empty last component, which must not fail the call.
  const auto trailing = create_folders(dir / "a\\b/c/");
  EXPECT_TRUE(trailing.ok()) << trailing.error();
}

}  // namespace
}  // namespace paneloom::platform::os

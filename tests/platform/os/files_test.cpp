#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "special_files.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(ReadTextFile, answers_the_bytes_unchanged) {
  TempDir dir;
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"json", "{\n  \"schemaVersion\": 1\n}\n"},
      {"empty file is the empty text", ""},
      {"byte-order mark stays", "\xEF\xBB\xBF{}"},
      {"crlf line ends stay", "{}\r\n"},
      {"nul byte stays", std::string("a\0b", 3)},
      {"larger than one read", std::string(100000, 'x') + "\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    write_bytes(dir / "file.json", c.bytes);
    const auto text = read_text_file(dir / "file.json");
    ASSERT_TRUE(text.ok()) << c.label << ": " << text.error();
    ASSERT_TRUE(text.value().has_value()) << c.label;
    EXPECT_EQ(*text.value(), c.bytes) << c.label;
  }
}

// A file where a folder of the path should be means that folder is missing too.
TEST(ReadTextFile, missing_file_or_missing_folder_is_nothing) {
  TempDir dir;
  write_bytes(dir / "plain", "x");
  for (const std::string& path : std::vector<std::string>{
           dir / "missing.json", dir / "no-folder/missing.json", dir.path() + "\\a\\b.json",
           dir / "plain/inside.json", dir / "plain/deeper/inside.json"}) {
    const auto text = read_text_file(path);
    ASSERT_TRUE(text.ok()) << path << ": " << text.error();
    EXPECT_EQ(text.value(), std::nullopt) << path;
  }
}

TEST(ReadTextFile, other_failures_are_error_texts_not_nothing) {
  TempDir dir;
  write_bytes(dir / "bad.json", "{\"a\": \"\xC3\x28\"}");
  std::filesystem::create_directory(dir / "folder.json");
  write_bytes(dir / "plain", "x");
  struct Case {
    std::string path;
    const char* error;
  };
  const Case cases[] = {
      {dir / "bad.json", "stream did not contain valid UTF-8"},
      {dir / "folder.json", "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    const auto text = read_text_file(c.path);
    ASSERT_FALSE(text.ok()) << c.path;
    EXPECT_EQ(text.error(), c.error) << c.path;
  }
}

// A blocking open of the FIFO would never return: the child's alarm turns that into a failure.
TEST(ReadTextFile, a_fifo_a_device_or_a_socket_is_refused_without_blocking) {
  TempDir dir;
  testing::make_fifo(dir / "fifo.json");
  testing::make_socket(dir / "socket.json");
  ASSERT_EQ(::symlink("fifo.json", (dir / "link-to-fifo.json").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "link-to-device.json").c_str()), 0);
  const std::string answers = testing::run_in_child([&] {
    ::alarm(60);
    std::string seen;
    for (const char* name : {"fifo.json", "socket.json", "link-to-fifo.json", "link-to-device.json"}) {
      const auto text = read_text_file(dir / name);
      seen += (text.ok() ? "read" : text.error()) + "\n";
    }
    return seen;
  });
  EXPECT_EQ(answers, "not a regular file: " + (dir / "fifo.json") + "\nnot a regular file: " +
                         (dir / "socket.json") + "\nnot a regular file: " + (dir / "link-to-fifo.json") +
                         "\nnot a regular file: " + (dir / "link-to-device.json") + "\n");
}

TEST(ReadTextFile, a_backslash_is_part_of_a_name) {
  TempDir dir;
  write_bytes(dir / "sub/file.json", "in the folder");
  write_bytes(dir / "sub\\file.json", "beside it");
  const auto text = read_text_file(dir.path() + "/sub\\file.json");
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), "beside it");
}

TEST(CreateFolders, creates_every_missing_folder_and_accepts_existing_ones) {
  TempDir dir;
  const std::string nested = dir.path() + "/a\\b/c";
  ASSERT_TRUE(create_folders(nested).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a\\b/c"));
  const auto again = create_folders(nested);
  EXPECT_TRUE(again.ok()) << again.error();
  const auto trailing = create_folders(dir / "a\\b/c/");
  EXPECT_TRUE(trailing.ok()) << trailing.error();
}

TEST(CreateFolders, a_file_in_the_way_is_an_os_error) {
  TempDir dir;
  write_bytes(dir / "file", "x");
  const auto in_place = create_folders(dir / "file");
  ASSERT_FALSE(in_place.ok());
  EXPECT_EQ(in_place.error(), "File exists (os error 17)");
  const auto below = create_folders(dir / "file/sub");
  ASSERT_FALSE(below.ok());
  EXPECT_EQ(below.error(), "Not a directory (os error 20)");
  EXPECT_EQ(read_bytes(dir / "file"), "x");
}

}  // namespace
}  // namespace paneloom::platform::os

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "temp_dir.h"

namespace paneloom::os {
namespace {

using testing::fs_path;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(Win32ReadTextFile, answers_the_bytes_unchanged) {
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

TEST(Win32ReadTextFile, a_missing_file_folder_or_drive_is_nothing) {
  TempDir dir;
  for (const std::string& path :
       std::vector<std::string>{dir / "missing.json", dir / "no-folder\\missing.json",
                                dir.path() + "/a/b.json", "Q:\\no-drive\\x.json"}) {
    const auto text = read_text_file(path);
    ASSERT_TRUE(text.ok()) << path << ": " << text.error();
    EXPECT_EQ(text.value(), std::nullopt) << path;
  }
}

TEST(Win32ReadTextFile, other_failures_are_error_texts_not_nothing) {
  TempDir dir;
  write_bytes(dir / "bad.json", "{\"a\": \"\xC3\x28\"}");
  std::filesystem::create_directory(fs_path(dir / "folder.json"));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "bad.json", "stream did not contain valid UTF-8"},
      {dir / "folder.json", os_error_text(ERROR_ACCESS_DENIED)},
      {dir / std::string("nul\0byte.json", 14), os_error_text(ERROR_INVALID_NAME)},
      {dir / "bad\xFFname.json", os_error_text(ERROR_INVALID_NAME)},
  };
  for (const auto& c : cases) {
    const auto text = read_text_file(c.path);
    ASSERT_FALSE(text.ok()) << c.path;
    EXPECT_EQ(text.error(), c.error) << c.path;
  }
}

TEST(Win32ReadTextFile, reads_a_file_another_process_holds_open_for_writing) {
  TempDir dir;
  write_bytes(dir / "held.json", "{}");
  const HANDLE holder = ::CreateFileW(fs_path(dir / "held.json").c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const auto text = read_text_file(dir / "held.json");
  ::CloseHandle(holder);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), "{}");
}

TEST(Win32ReadTextFile, non_ascii_names_are_found) {
  TempDir dir;
  write_bytes(dir / "\xE8\xA8\xAD\xE5\xAE\x9A.json", "ok");
  const auto text = read_text_file(dir / "\xE8\xA8\xAD\xE5\xAE\x9A.json");
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), "ok");
}

TEST(Win32ReadFile, answers_any_bytes_and_nothing_for_a_missing_file) {
  TempDir dir;
  const std::string bytes("\xFF\xFE{\0}\xC3", 6);
  write_bytes(dir / "raw.json", bytes);
  const auto read = read_file(dir / "raw.json");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), bytes);
  const auto missing = read_file(dir / "missing\\raw.json");
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_EQ(missing.value(), std::nullopt);
}

TEST(Win32CreateFolders, creates_every_missing_folder_and_accepts_existing_ones) {
  TempDir dir;
  const std::string nested = dir.path() + "\\a\\b/c";
  ASSERT_TRUE(create_folders(nested).ok());
  EXPECT_TRUE(std::filesystem::is_directory(fs_path(dir / "a\\b\\c")));
  const auto again = create_folders(nested);
  EXPECT_TRUE(again.ok()) << again.error();
  const auto trailing = create_folders(dir / "a\\b\\c\\");
  EXPECT_TRUE(trailing.ok()) << trailing.error();
  const auto root = create_folders("C:\\");
  EXPECT_TRUE(root.ok()) << root.error();
}

TEST(Win32CreateFolders, a_file_in_the_way_is_an_os_error_and_stays_as_it_was) {
  TempDir dir;
  write_bytes(dir / "file", "x");
  const auto in_place = create_folders(dir / "file");
  ASSERT_FALSE(in_place.ok());
  EXPECT_EQ(in_place.error(), os_error_text(ERROR_ALREADY_EXISTS));
  const auto below = create_folders(dir / "file\\sub\\deeper");
  ASSERT_FALSE(below.ok());
  EXPECT_EQ(below.error(), os_error_text(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(read_bytes(dir / "file"), "x");
}

}  // namespace
}  // namespace paneloom::os

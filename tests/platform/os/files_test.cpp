/*
 * Checks read_text_file and create_folders against files written in a fresh TempDir. Each read
 * answers ok() with an optional text: a present text for a file, nothing for a missing file or
 * folder, and error() text for other failures. The expected error texts come from
 * os_expectations.h, so the same cases hold on either system.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os_expectations.h"
#include "temp_dir.h"

// The cases both systems answer alike; each system's own cases stand in its posix_ or win32_ file.
namespace paneloom::platform::os {
namespace {

using testing::fs_path;
using testing::kOtherSeparator;
using testing::kSeparator;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(ReadTextFile, answers_the_bytes_unchanged) {
  TempDir dir;
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Every case rewrites the same file; write_bytes truncates, so the empty case after the json one
  // really reads an empty file.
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
    // ok() only says no error occurred; an empty optional here would mean the file was taken for
    // missing.
    ASSERT_TRUE(text.value().has_value()) << c.label;
    EXPECT_EQ(*text.value(), c.bytes) << c.label;
  }
}

TEST(ReadTextFile, missing_file_or_missing_folder_is_nothing) {
  TempDir dir;
  // The other system's separator names a missing file on both: a name here, a folder there.
  for (const std::string& path :
       std::vector<std::string>{dir / "missing.json", dir / ("no-folder" + kSeparator + "missing.json"),
                                dir.path() + kOtherSeparator + "a" + kOtherSeparator + "b.json"}) {
    const auto text = read_text_file(path);
    ASSERT_TRUE(text.ok()) << path << ": " << text.error();
    // A missing file is an ok() answer with no text, not an error, unlike the failures in the next
    // test.
    EXPECT_EQ(text.value(), std::nullopt) << path;
  }
}

TEST(ReadTextFile, other_failures_are_error_texts_not_nothing) {
  TempDir dir;
  // The bytes inside the quotes are not valid UTF-8, so this read fails on the content rather than
  // on opening the file.
  write_bytes(dir / "bad.json", "{\"a\": \"\xC3\x28\"}");
  // A folder carrying a file's name, so the path exists but reading it fails with the system's
  // folder error.
  std::filesystem::create_directory(fs_path(dir / "folder.json"));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "bad.json", "stream did not contain valid UTF-8"},
      {dir / "folder.json", testing::folder_read_error()},
  };
  for (const auto& c : cases) {
    const auto text = read_text_file(c.path);
    ASSERT_FALSE(text.ok()) << c.path;
    EXPECT_EQ(text.error(), c.error) << c.path;
  }
}

TEST(CreateFolders, a_file_in_the_way_is_an_os_error_and_stays_as_it_was) {
  TempDir dir;
  write_bytes(dir / "file", "x");
  const auto in_place = create_folders(dir / "file");
  ASSERT_FALSE(in_place.ok());
  EXPECT_EQ(in_place.error(), testing::file_in_the_way_error());
  // Folders below a file fail on a path part that is not a folder, which gives a different error
  // from asking for the file's own path.
  const auto below = create_folders(dir / ("file" + kSeparator + "sub" + kSeparator + "deeper"));
  ASSERT_FALSE(below.ok());
  EXPECT_EQ(below.error(), testing::file_in_the_way_below_error());
  // Neither failed call touched the file's single byte.
  EXPECT_EQ(read_bytes(dir / "file"), "x");
}

}  // namespace
}  // namespace paneloom::platform::os

#include "platform/os/atomic_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "os_expectations.h"
#include "saver_processes.h"
#include "temp_dir.h"

// The cases both systems answer alike; each system's own cases stand in its posix_ or win32_ file.
namespace paneloom::platform::os {
namespace {

using testing::folder_names;
using testing::fs_path;
using testing::kSeparator;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

using Names = std::vector<std::string>;

TEST(WriteFileAtomically, creates_the_file_and_replaces_it_exactly) {
  TempDir dir;
  const std::string file = dir / "profiles.json";
  struct Step {
    const char* label;
    std::string contents;
  };
  const Step steps[] = {
      {"new file", std::string(5000, 'L')},
      {"shorter over longer", "short"},
      {"byte-order mark kept", "\xEF\xBB\xBF{}"},
      {"no line ends added or changed", "{}\n\r\n"},
      {"empty text", ""},
      {"after empty", "again"},
  };
  for (const auto& step : steps) {
    const auto saved = write_file_atomically(file, step.contents);
    ASSERT_TRUE(saved.ok()) << step.label << ": " << saved.error();
    EXPECT_EQ(read_bytes(file), step.contents) << step.label;
    EXPECT_EQ(std::filesystem::file_size(fs_path(file)), step.contents.size()) << step.label;
    EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"}) << step.label;
  }
}

TEST(WriteFileAtomically, a_folder_in_the_files_place_fails_and_leaves_no_temporary_file) {
  TempDir dir;
  std::filesystem::create_directory(fs_path(dir / "profiles.json"));
  const auto saved = write_file_atomically(dir / "profiles.json", "x");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), testing::folder_replace_error());
  EXPECT_TRUE(std::filesystem::is_directory(fs_path(dir / "profiles.json")));
  EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"});
}

TEST(WriteFileAtomically, a_missing_folder_is_an_os_error) {
  TempDir dir;
  const auto saved = write_file_atomically(dir / ("missing" + kSeparator + "profiles.json"), "x");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), testing::missing_folder_write_error());
  EXPECT_EQ(folder_names(dir.path()), Names{});
}

TEST(WriteFileAtomically, removes_temporaries_left_by_ended_savers_and_nothing_else) {
  TempDir dir;
  const testing::SaverProcesses savers;
  const std::string prefix = temporary_prefix("profiles.json");
  EXPECT_EQ(prefix, ".profiles.json.");
  const std::string stale = prefix + savers.ended() + ".0123abcd.tmp";
  const std::string live = prefix + savers.running() + ".0123abcd.tmp";
  // Not ours by their shape, or named after an id no process is ever given on either system (one
  // that, cut to 32 bits, would name the ended saver).
  const Names kept = {
      ".other.json." + savers.ended() + ".1.tmp",
      prefix + "notapid.1.tmp",
      prefix + savers.ended() + ".1.bak",
      prefix + savers.ended() + ".tmp",
      prefix + "0.1.tmp",
      prefix + "-" + savers.ended() + ".1.tmp",
      prefix + "+" + savers.ended() + ".1.tmp",
      prefix + std::to_string((std::uint64_t{1} << 32) + std::stoull(savers.ended())) + ".1.tmp",
      prefix + "184467440737095516160.1.tmp",
      "notes.txt"};
  write_bytes(dir / stale, "cut sh");
  write_bytes(dir / live, "in progress");
  for (const auto& name : kept) write_bytes(dir / name, "keep");

  ASSERT_TRUE(write_file_atomically(dir / "profiles.json", "new").ok());

  Names expected = kept;
  expected.push_back(live);
  expected.push_back("profiles.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(dir.path()), expected);
  EXPECT_EQ(read_bytes(dir / "profiles.json"), "new");
}

// A save whose temporary could be neither renamed nor removed (its folder turned read-only) leaves
// it; the next save of this same process removes it.
TEST(WriteFileAtomically, a_temporary_left_by_an_earlier_save_of_this_process_is_removed) {
  TempDir dir;
  const testing::SaverProcesses savers;
  const std::string left = temporary_prefix("profiles.json") + savers.current() + ".5eed.tmp";
  write_bytes(dir / left, "cut sh");
  ASSERT_TRUE(write_file_atomically(dir / "profiles.json", "new").ok());
  EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"});
  EXPECT_EQ(read_bytes(dir / "profiles.json"), "new");
}

}  // namespace
}  // namespace paneloom::platform::os

/*
 * Tests write_file_atomically against the real Windows file services inside a TempDir. It must
 * accept either separator and non-ASCII names, keep the target's hidden attribute, refuse a
 * read-only file, a reserved name and a device, and cope with another handle holding the target
 * open. Every refusal must leave the target's bytes and the folder's list of names as they were,
 * so no temporary file is left behind.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>

#include "platform/os/atomic_write.h"
#include "platform/os/os_error.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::folder_names;
using testing::fs_path;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

using Names = std::vector<std::string>;

DWORD attributes(const std::string& path) { return ::GetFileAttributesW(fs_path(path).c_str()); }

TEST(Win32WriteFileAtomically, either_separator_and_non_ascii_names_work) {
  TempDir dir;
  std::filesystem::create_directory(fs_path(dir / "\xE8\xA8\xAD\xE5\xAE\x9A"));
  // One path mixing "/" and "\\", both of which Windows takes as separators, with a non-ASCII
  // folder name between them.
  ASSERT_TRUE(write_file_atomically(dir.path() + "/\xE8\xA8\xAD\xE5\xAE\x9A\\file.json", "x").ok());
  EXPECT_EQ(read_bytes(dir / "\xE8\xA8\xAD\xE5\xAE\x9A\\file.json"), "x");
}

TEST(Win32WriteFileAtomically, a_hidden_file_stays_hidden) {
  TempDir dir;
  const std::string file = dir / "workspace.json";
  write_bytes(file, "old");
  // Only the hidden attribute is set, so the check below shows that the replacement carried it
  // over.
  ASSERT_TRUE(::SetFileAttributesW(fs_path(file).c_str(), FILE_ATTRIBUTE_HIDDEN));
  const auto saved = write_file_atomically(file, "new");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(file), "new");
  EXPECT_NE(attributes(file) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(Win32WriteFileAtomically, refuses_targets_it_must_not_replace_and_leaves_them_as_they_were) {
  TempDir dir;
  write_bytes(dir / "read-only.json", "keep me");
  ASSERT_TRUE(::SetFileAttributesW(fs_path(dir / "read-only.json").c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    std::string path;
    std::string error;
  };
  // The second path keeps a NUL inside the name through its explicit length of 9, and the system
  // refuses it as an invalid name.
  const Case cases[] = {
      {dir / "read-only.json", os_error_text(ERROR_ACCESS_DENIED)},
      {dir / std::string("nul\0.json", 9), os_error_text(ERROR_INVALID_NAME)},
  };
  for (const auto& c : cases) {
    const auto saved = write_file_atomically(c.path, "x");
    ASSERT_FALSE(saved.ok()) << c.path;
    EXPECT_EQ(saved.error(), c.error) << c.path;
  }
  EXPECT_EQ(read_bytes(dir / "read-only.json"), "keep me");
  // Only the original file remains, so neither refusal left a temporary behind.
  EXPECT_EQ(folder_names(dir.path()), Names{"read-only.json"});
  ::SetFileAttributesW(fs_path(dir / "read-only.json").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32WriteFileAtomically, a_device_in_the_files_place_is_not_a_regular_file) {
  // The device path of the null device; the error names the path as it was given.
  const auto saved = write_file_atomically("\\\\.\\NUL", "x");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "not a regular file: \\\\.\\NUL");
}

/** Read and write sharing, no delete sharing: the rename over the file is refused while it is held. */
HANDLE hold(const std::string& file) {
  // No FILE_SHARE_DELETE: while this handle stays open, renaming over the file is refused.
  return ::CreateFileW(fs_path(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Win32WriteFileAtomically, a_file_held_open_by_another_handle_fails_and_keeps_its_content) {
  TempDir dir;
  const std::string file = dir / "profiles.json";
  write_bytes(file, "old");
  const HANDLE holder = hold(file);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The handle is held for the whole call, so the save must give up with access denied and leave
  // "old" in place.
  const auto saved = write_file_atomically(file, "new");
  ::CloseHandle(holder);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), os_error_text(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read_bytes(file), "old");
  EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"});
}

TEST(Win32WriteFileAtomically, a_file_held_open_for_a_moment_is_replaced_once_let_go) {
  TempDir dir;
  const std::string file = dir / "profiles.json";
  write_bytes(file, "old");
  const HANDLE holder = hold(file);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The handle is let go after 150 ms; the save can only succeed if it keeps trying while the
  // rename is refused.
  std::thread letting_go([holder] {
    ::Sleep(150);
    ::CloseHandle(holder);
  });
  const auto saved = write_file_atomically(file, "new");
  // Joined before checking, so the handle is closed even when the save failed.
  letting_go.join();
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(file), "new");
  EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"});
}

}  // namespace
}  // namespace paneloom::platform::os

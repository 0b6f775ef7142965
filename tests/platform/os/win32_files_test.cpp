/*
 * Tests the Windows file helpers: read_text_file and read_file for reading, create_folders, and
 * check_file_place, which vets a path before a read or a replace. Each test builds its entries in
 * a TempDir and fills or inspects them with the temp_dir.h helpers. Failures are compared with
 * os_error_text of the expected Win32 code, or with the "not a regular file: " message followed by
 * the path. A missing file or folder reads as success with no value. Names the system cannot hold,
 * devices and pipes are errors. OneClientPipe lets the pipe tests show that no check takes the
 * pipe's single client place.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/os/atomic_write.h"
#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::fs_path;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The path's drive is taken to be absent on the test machine, and the expected answer is success
// with no text, the same answer a missing file gets.
TEST(Win32ReadTextFile, a_missing_drive_is_nothing) {
  const auto text = read_text_file("Q:\\no-drive\\x.json");
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), std::nullopt);
}

TEST(Win32ReadTextFile, names_the_system_cannot_hold_are_error_texts_not_nothing) {
  TempDir dir;
  // The first name is built with an explicit length so that its embedded NUL is kept, and the
  // second holds the byte 0xFF, which cannot start a UTF-8 sequence. Both must fail with the
  // invalid-name text instead of reading as missing.
  for (const std::string& path : {dir / std::string("nul\0byte.json", 14), dir / "bad\xFFname.json"}) {
    const auto text = read_text_file(path);
    ASSERT_FALSE(text.ok()) << path;
    EXPECT_EQ(text.error(), os_error_text(ERROR_INVALID_NAME)) << path;
  }
}

TEST(Win32ReadTextFile, reads_a_file_another_process_holds_open_for_writing) {
  TempDir dir;
  write_bytes(dir / "held.json", "{}");
  // The holder has write access and shares read, write and delete. The read below can therefore
  // succeed only if read_text_file opens the file with sharing that tolerates a concurrent writer.
  const HANDLE holder = ::CreateFileW(fs_path(dir / "held.json").c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The handle is closed before the assertions, so an assertion that fails and returns early
  // cannot leave it open.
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
  // The six bytes are given with an explicit length so that the embedded NUL stays in. With the
  // leading 0xFF 0xFE and a lone trailing 0xC3, the bytes must come back unchanged.
  const std::string bytes("\xFF\xFE{\0}\xC3", 6);
  write_bytes(dir / "raw.json", bytes);
  const auto read = read_file(dir / "raw.json");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), bytes);
  // A missing parent folder, and not only a missing file, also reads as nothing.
  const auto missing = read_file(dir / "missing\\raw.json");
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_EQ(missing.value(), std::nullopt);
}

TEST(Win32CreateFolders, creates_every_missing_folder_and_accepts_existing_ones) {
  TempDir dir;
  // Backslash and forward slash are mixed, and the check below requires both to act as separators.
  const std::string nested = dir.path() + "\\a\\b/c";
  ASSERT_TRUE(create_folders(nested).ok());
  EXPECT_TRUE(std::filesystem::is_directory(fs_path(dir / "a\\b\\c")));
  // Calling again on folders that now exist, with a trailing separator, and on a drive root must
  // all succeed.
  const auto again = create_folders(nested);
  EXPECT_TRUE(again.ok()) << again.error();
  const auto trailing = create_folders(dir / "a\\b\\c\\");
  EXPECT_TRUE(trailing.ok()) << trailing.error();
  const auto root = create_folders("C:\\");
  EXPECT_TRUE(root.ok()) << root.error();
}

/** A pipe with room for one client, whose server end the test holds. */
class OneClientPipe {
 public:
  // The process id is appended so that test processes running at the same time get distinct pipe
  // names. A maximum of one instance means that a single client connection fills the pipe.
  explicit OneClientPipe(const std::string& name)
      : path_("\\\\.\\pipe\\" + name + std::to_string(::GetCurrentProcessId())),
        server_(::CreateNamedPipeW(fs_path(path_).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096,
                                   0, nullptr)) {}
  // The server end is closed only if CreateNamedPipeW succeeded.
  ~OneClientPipe() {
    if (server_ != INVALID_HANDLE_VALUE) ::CloseHandle(server_);
  }
  bool made() const { return server_ != INVALID_HANDLE_VALUE; }
  const std::string& path() const { return path_; }
  /** True while no client took the pipe's one place: a client can still connect. */
  bool still_free() const {
    // The probe opens as a client with no sharing. Any failure to open is taken to mean that the
    // one place is already occupied.
    const HANDLE client =
        ::CreateFileW(fs_path(path_).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(client);
    ::DisconnectNamedPipe(server_);
    return true;
  }

 private:
  std::string path_;
  HANDLE server_;
};

TEST(Win32CheckFilePlace, devices_and_pipes_are_not_regular_files_for_either_use) {
  TempDir dir;
  OneClientPipe pipe("paneloom-check-");
  ASSERT_TRUE(pipe.made());
  // The NUL device is covered by bare name, by device path and inside a folder, along with a
  // console name, a serial port name and the test's pipe. Every entry must be refused with the
  // path echoed back exactly as given.
  const std::string paths[] = {
      "NUL", "\\\\.\\NUL", dir / "NUL", dir / "CON", "COM1", pipe.path(),
  };
  for (const auto& path : paths)
    for (const auto use : {FileUse::read, FileUse::replace}) {
      const auto place = check_file_place(path, use);
      ASSERT_FALSE(place.ok()) << path;
      EXPECT_EQ(place.error(), "not a regular file: " + path) << path;
    }
  // Looked at by name only: the pipe's one place is still there for a real client.
  EXPECT_TRUE(pipe.still_free());
}

TEST(Win32CheckFilePlace, files_folders_and_missing_entries_pass_and_read_only_files_are_not_replaced) {
  TempDir dir;
  write_bytes(dir / "file.json", "x");
  write_bytes(dir / "read-only.json", "x");
  std::filesystem::create_directory(fs_path(dir / "folder.json"));
  // The folder gets the read-only attribute too, yet the table below expects replacing it to pass
  // the check, unlike the read-only file.
  ASSERT_TRUE(::SetFileAttributesW(fs_path(dir / "read-only.json").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW(fs_path(dir / "folder.json").c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    std::string path;
    FileUse use;
    std::string error;  // "" when it passes
  };
  // An empty error means the check succeeded. Missing entries, including one under a missing
  // folder, pass. The only refusal expected is replacing the read-only file, which fails with the
  // access-denied text.
  const Case cases[] = {
      {dir / "file.json", FileUse::read, ""},
      {dir / "file.json", FileUse::replace, ""},
      {dir / "missing.json", FileUse::replace, ""},
      {dir / "no-folder\\missing.json", FileUse::read, ""},
      // A folder then fails in the call itself, with access denied.
      {dir / "folder.json", FileUse::replace, ""},
      {dir / "read-only.json", FileUse::read, ""},
      {dir / "read-only.json", FileUse::replace, os_error_text(ERROR_ACCESS_DENIED)},
  };
  for (const auto& c : cases) {
    const auto place = check_file_place(c.path, c.use);
    // A passing check is compared as an empty string, so one comparison covers both outcomes.
    EXPECT_EQ(place.ok() ? "" : place.error(), c.error) << c.path;
  }
  ::SetFileAttributesW(fs_path(dir / "read-only.json").c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(fs_path(dir / "folder.json").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A save or a load aimed at a pipe answers at once and never takes the place of its client.
TEST(Win32CheckFilePlace, reading_and_replacing_a_pipe_are_refused_without_connecting_to_it) {
  OneClientPipe pipe("paneloom-settings-");
  ASSERT_TRUE(pipe.made());
  const std::string refusal = "not a regular file: " + pipe.path();
  // A read of the pipe fails with the same refusal that check_file_place gives.
  const auto read = read_text_file(pipe.path());
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), refusal);
  // The atomic write refuses the pipe with that same text.
  const auto saved = write_file_atomically(pipe.path(), "{}");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), refusal);
  // Neither call connected as a client, so the pipe's one place is still open.
  EXPECT_TRUE(pipe.still_free());
}

}  // namespace
}  // namespace paneloom::platform::os

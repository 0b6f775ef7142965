/*
 * Exercises write_file_atomically on POSIX inside a TempDir. Each test prepares the place of the
 * save (links, special files, permissions, owners, hard links, limits), saves, and then checks the
 * answer, the content and the folder's names, so any temporary file left behind shows up. Saves
 * that must run as another user or under a changed limit go through run_in_child, which hands the
 * child's answer text back for the parent to compare. Tests that only root can set up skip without
 * it; the others chown their files to an unprivileged id when run as root.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "child_process.h"
#include "platform/os/atomic_write.h"
#include "special_files.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::folder_names;
using testing::read_bytes;
using testing::run_in_child;
using testing::TempDir;
using testing::write_bytes;

using Names = std::vector<std::string>;

// Masks off the file type; 07777 keeps the permission bits together with setuid, setgid and
// sticky. A failed stat is reported and gives 0.
mode_t permissions(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(WriteFileAtomically, a_backslash_is_part_of_a_name) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  // After the slash the rest is one name, so this creates "sub\file.json" in dir itself and leaves
  // sub empty.
  ASSERT_TRUE(write_file_atomically(dir.path() + "/sub\\file.json", "x").ok());
  EXPECT_EQ(read_bytes(dir / "sub\\file.json"), "x");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
}

TEST(WriteFileAtomically, keeps_the_permissions_of_an_existing_file) {
  TempDir dir;
  const std::string file = dir / "workspace.json";
  write_bytes(file, "old");
  // 0640 differs from what a new file gets, so finding it afterwards shows the old file's mode was
  // carried over.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(write_file_atomically(file, "new").ok());
  EXPECT_EQ(permissions(file), 0640u);
}

TEST(WriteFileAtomically, a_new_file_gets_the_usual_permissions_under_the_umask) {
  TempDir dir;
  // The mask is restored before any assertion, so a failing check cannot leave it changed for
  // later tests.
  const mode_t old_mask = ::umask(022);
  const auto saved = write_file_atomically(dir / "new.json", "x");
  ::umask(old_mask);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // 0644 is what 0666 gives under the mask 022.
  EXPECT_EQ(permissions(dir / "new.json"), 0644u);
}

TEST(WriteFileAtomically, writes_through_symbolic_links_and_keeps_them) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_directories(dir / "settings");
  write_bytes(dir / "real/profiles.json", "old old old");

  struct Case {
    const char* label;
    std::string link_target;  // as written in the link
    std::string target;       // the file it finally names
  };
  const Case cases[] = {
      {"absolute link", dir / "real/profiles.json", dir / "real/profiles.json"},
      {"relative link", "../real/profiles.json", dir / "real/profiles.json"},
      {"dangling link creates its target", "../real/created.json", dir / "real/created.json"},
  };
  for (const auto& c : cases) {
    const std::string link = dir / "settings/profiles.json";
    // Removes the previous case's link; on the first round nothing is there, and
    // std::filesystem::remove then returns false without throwing.
    std::filesystem::remove(link);
    ASSERT_EQ(::symlink(c.link_target.c_str(), link.c_str()), 0) << c.label;
    const auto saved = write_file_atomically(link, std::string("through ") + c.label);
    ASSERT_TRUE(saved.ok()) << c.label << ": " << saved.error();
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.label;
    // The link's text is compared as written, so a relative link must stay relative and not be
    // rewritten as an absolute one.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.link_target) << c.label;
    EXPECT_EQ(read_bytes(c.target), std::string("through ") + c.label) << c.label;
    // Only the link remains in settings: nothing was created or left beside it.
    EXPECT_EQ(folder_names(dir / "settings"), Names{"profiles.json"}) << c.label;
  }
  // The dangling case created its target next to the existing file.
  EXPECT_EQ(folder_names(dir / "real"), (Names{"created.json", "profiles.json"}));
}

TEST(WriteFileAtomically, follows_a_chain_of_links_to_the_last_one) {
  TempDir dir;
  write_bytes(dir / "final.json", "old");
  ASSERT_EQ(::symlink("final.json", (dir / "middle.json").c_str()), 0);
  ASSERT_EQ(::symlink("middle.json", (dir / "first.json").c_str()), 0);
  // The save passes through first.json and middle.json to final.json; both links are still links
  // afterwards.
  ASSERT_TRUE(write_file_atomically(dir / "first.json", "new").ok());
  EXPECT_EQ(read_bytes(dir / "final.json"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "middle.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "first.json"));
}

TEST(WriteFileAtomically, a_link_loop_fails_and_leaves_nothing) {
  TempDir dir;
  ASSERT_EQ(::symlink("b.json", (dir / "a.json").c_str()), 0);
  ASSERT_EQ(::symlink("a.json", (dir / "b.json").c_str()), 0);
  const auto saved = write_file_atomically(dir / "a.json", "x");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Too many levels of symbolic links (os error 40)");
  // The loop is found before anything is created: only the two links remain.
  EXPECT_EQ(folder_names(dir.path()), (Names{"a.json", "b.json"}));
}

TEST(WriteFileAtomically, a_fifo_a_device_or_a_socket_in_the_files_place_is_refused_and_kept) {
  TempDir dir;
  testing::make_fifo(dir / "fifo.json");
  testing::make_socket(dir / "socket.json");
  ASSERT_EQ(::symlink("fifo.json", (dir / "link-to-fifo.json").c_str()), 0);
  // Making a device node needs privileges; without them that case is left out.
  const bool device = testing::make_null_device(dir / "device.json");
  if (device) {
    ASSERT_EQ(::symlink("device.json", (dir / "link-to-device.json").c_str()), 0);
  }
  // Names recorded before the saves, so the comparison afterwards shows nothing was added, removed
  // or replaced.
  const Names before = folder_names(dir.path());

  std::vector<std::string> places = {"fifo.json", "socket.json", "link-to-fifo.json"};
  if (device) places.insert(places.end(), {"device.json", "link-to-device.json"});
  for (const auto& name : places) {
    const auto saved = write_file_atomically(dir / name, "x");
    ASSERT_FALSE(saved.ok()) << name;
    // The error names the path as given, even when it is a link to the special entry.
    EXPECT_EQ(saved.error(), "not a regular file: " + (dir / name));
  }
  EXPECT_EQ(folder_names(dir.path()), before);
  EXPECT_EQ(testing::entry_type(dir / "fifo.json"), S_IFIFO);
  EXPECT_EQ(testing::entry_type(dir / "socket.json"), S_IFSOCK);
  // The link is still a link, not replaced by a regular file.
  EXPECT_EQ(testing::entry_type(dir / "link-to-fifo.json"), S_IFLNK);
  if (device) {
    EXPECT_EQ(testing::entry_type(dir / "device.json"), S_IFCHR);
  }
}

// Root may write any file, so under root the save runs as an unprivileged user that owns the folder.
TEST(WriteFileAtomically, a_file_the_user_may_not_write_is_refused_and_kept) {
  TempDir dir;
  write_bytes(dir / "profiles.json", "read only");
  ASSERT_EQ(::chmod((dir / "profiles.json").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("profiles.json", (dir / "link.json").c_str()), 0);
  constexpr uid_t kNobody = 65534;
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    // Under root the folder and file pass to the unprivileged id, so after the child drops root it
    // owns the folder but the 0444 file still cannot be written.
    for (const std::string& path : {dir.path(), dir / "profiles.json"})
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }

  const std::string answers = run_in_child([&] {
    // setgid comes first because once setuid has dropped root, changing the group is no longer
    // permitted.
    if (as_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return std::string("cannot drop root");
    std::string seen;
    for (const char* name : {"profiles.json", "link.json"}) {
      const auto saved = write_file_atomically(dir / name, "replaced");
      seen += (saved.ok() ? "saved" : saved.error()) + "\n";
    }
    return seen;
  });
  // One line per save, for the file and for the link to it.
  EXPECT_EQ(answers, "Permission denied (os error 13)\nPermission denied (os error 13)\n");
  EXPECT_EQ(read_bytes(dir / "profiles.json"), "read only");
  EXPECT_EQ(permissions(dir / "profiles.json"), 0444u);
  EXPECT_EQ(folder_names(dir.path()), (Names{"link.json", "profiles.json"}));
}

struct Owner {
  uid_t user;
  gid_t group;
  bool operator==(const Owner&) const = default;
};

// Reports a failed stat and then answers zeros.
Owner owner_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid};
}

// The app run with sudo saves the user's own file: it stays the user's.
TEST(WriteFileAtomically, a_privileged_save_keeps_the_owner_of_the_file) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged saver can give a file away";
  TempDir dir;
  const std::string file = dir / "workspace.json";
  write_bytes(file, "old");
  // Root may give a file any ids, existing users or not; a save that replaced the file as root
  // without restoring them would leave it with root's ids.
  ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
  ASSERT_TRUE(write_file_atomically(file, "new").ok());
  EXPECT_EQ(read_bytes(file), "new");
  EXPECT_EQ(owner_of(file), (Owner{4321, 8765}));
  EXPECT_EQ(folder_names(dir.path()), Names{"workspace.json"});
}

// Another user's file that this one may write (its folder too) would become this user's.
TEST(WriteFileAtomically, a_file_of_another_owner_is_refused_when_its_owner_cannot_be_kept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs two users";
  TempDir dir;
  const std::string file = dir / "profiles.json";
  write_bytes(file, "theirs");
  constexpr uid_t kOwner = 4321;
  constexpr uid_t kSaver = 65534;
  ASSERT_EQ(::chown(file.c_str(), kOwner, kOwner), 0);
  // File and folder are open to everyone, so the refusal below comes from the owner check and not
  // from a permission error.
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string answer = run_in_child([&] {
    if (::setgid(kSaver) != 0 || ::setuid(kSaver) != 0) return std::string("cannot drop root");
    const auto saved = write_file_atomically(file, "mine");
    return saved.ok() ? std::string("saved") : saved.error();
  });
  EXPECT_EQ(answer, "cannot replace a file of another owner: " + file);
  EXPECT_EQ(read_bytes(file), "theirs");
  EXPECT_EQ(owner_of(file), (Owner{kOwner, kOwner}));
  EXPECT_EQ(folder_names(dir.path()), Names{"profiles.json"});
}

// Replacing would part the names; writing in place could leave both half written.
TEST(WriteFileAtomically, a_file_with_other_hard_links_is_refused_and_kept_whole) {
  TempDir dir;
  std::filesystem::create_directory(dir / "elsewhere");
  const std::string file = dir / "workspace.json";
  const std::string other = dir / "elsewhere/linked.json";
  write_bytes(file, "shared");
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  ASSERT_EQ(::symlink("workspace.json", (dir / "link.json").c_str()), 0);
  // The link resolves to the file, so its error names the file, while the second hard link's error
  // names itself.
  for (const std::string& path : {file, dir / "link.json", other}) {
    const auto saved = write_file_atomically(path, "new");
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error(),
              "cannot replace a file with other hard links: " + (path == other ? other : file));
  }
  EXPECT_EQ(read_bytes(file), "shared");
  EXPECT_EQ(read_bytes(other), "shared");
  // Both names still share one file.
  EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
  EXPECT_EQ(folder_names(dir.path()), (Names{"elsewhere", "link.json", "workspace.json"}));

  // Once it has one name again, it is replaced as any other.
  ASSERT_EQ(::unlink(other.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(file, "new").ok());
  EXPECT_EQ(read_bytes(file), "new");
}

// Such a folder can be written but not opened for its sync; the replaced file is the answer.
TEST(WriteFileAtomically, a_folder_that_can_be_written_but_not_listed_still_saves) {
  TempDir dir;
  const std::string folder = dir / "settings";
  std::filesystem::create_directory(folder);
  write_bytes(folder + "/workspace.json", "old");
  constexpr uid_t kNobody = 65534;
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    for (const std::string& path : {dir.path(), folder, folder + "/workspace.json"})
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
  // 0300 gives the owner write and search but not read: entries can be created and renamed, but
  // the folder cannot be opened for reading.
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
  const std::string answers = run_in_child([&] {
    if (as_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return std::string("cannot drop root");
    std::string seen;
    // The .bak name does not exist yet, so both a replacement and a new file are saved in this
    // folder.
    for (const char* name : {"workspace.json", "workspace.json.bak"}) {
      const auto saved = write_file_atomically(folder + "/" + name, "new");
      seen += (saved.ok() ? "saved" : saved.error()) + "\n";
    }
    return seen;
  });
  // The read bit comes back before any check, so TempDir's removal can list the folder even if a
  // check fails.
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(answers, "saved\nsaved\n");
  EXPECT_EQ(read_bytes(folder + "/workspace.json"), "new");
  EXPECT_EQ(read_bytes(folder + "/workspace.json.bak"), "new");
  EXPECT_EQ(folder_names(folder), (Names{"workspace.json", "workspace.json.bak"}));
}

// A write that fails part-way (here: the file size limit, as a full disk would) keeps the old
// content whole and removes the temporary file.
TEST(WriteFileAtomically, a_write_failing_midway_keeps_the_old_content_and_no_temporary_file) {
  TempDir dir;
  const std::string file = dir / "workspace.json";
  write_bytes(file, "the old content");
  const std::string error = run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 64 KiB of content against a 4096-byte limit, so the write fails partway through.
    const auto saved = write_file_atomically(file, std::string(64 * 1024, 'n'));
    return saved.ok() ? std::string("saved") : saved.error();
  });
  EXPECT_EQ(error, "File too large (os error 27)");
  EXPECT_EQ(read_bytes(file), "the old content");
  // No temporary file remains beside the old one.
  EXPECT_EQ(folder_names(dir.path()), Names{"workspace.json"});
}

}  // namespace
}  // namespace paneloom::platform::os

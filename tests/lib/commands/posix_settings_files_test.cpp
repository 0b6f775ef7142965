// The settings files in the XDG folders, with the POSIX system's texts and links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/files.h"
#include "settings_files_fixture.h"

namespace paneloom::lib::commands {
namespace {

using testing::EnvironmentGuard;
using testing::folder_names;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Each test gets a settings folder at root_/config/com.tavic.paneloom, named by XDG_CONFIG_HOME
// alone. The folder itself is not made up front, so a test starts with an empty root_.
class PosixSettingsFiles : public ::testing::Test {
 protected:
  // HOME is unset so that it cannot name a second place. Tests that want the HOME fallback unset
  // XDG_CONFIG_HOME and set HOME themselves.
  PosixSettingsFiles() {
    ::unsetenv("HOME");
    env_.set("XDG_CONFIG_HOME", root_ / "config");
  }

  // The identifier is written out here as well as in identifier_, so the two strings must be
  // changed together.
  std::string folder() const { return root_ / "config/com.tavic.paneloom"; }
  // Joins with "/" directly, since this file runs only on POSIX.
  std::string file(const SettingsFile& f) const { return folder() + "/" + f.name; }

  EnvironmentGuard env_;
  TempDir root_;
  const std::string identifier_ = "com.tavic.paneloom";
};

// A regular file where the folder should be means there is no settings file. Each backup answers
// ok with nullopt rather than an error, and the file in the way keeps its bytes.
TEST_F(PosixSettingsFiles, a_file_in_the_settings_folders_place_is_no_file_to_back_up) {
  write_bytes(folder(), "not a folder");
  for (const auto& f : kFiles) {
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::nullopt) << f.name;
  }
  EXPECT_EQ(read_bytes(folder()), "not a folder");
}

// With neither variable set, both load and save fail with "unknown path". The empty root_ at the
// end shows that the failed saves created nothing.
TEST_F(PosixSettingsFiles, unknown_roaming_folder_fails_every_file_command) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  for (const auto& f : kFiles) {
    const auto loaded = f.load(identifier_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "unknown path") << f.name;
    const auto saved = f.save(identifier_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), "unknown path") << f.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(root_.path()));
}

// The fallback is HOME/.config/<identifier>. Here that is
// root_/home/.config/com.tavic.paneloom/workspace.json, and the save creates home and .config,
// which did not exist.
TEST_F(PosixSettingsFiles, without_xdg_config_home_the_folder_is_under_home) {
  ::unsetenv("XDG_CONFIG_HOME");
  env_.set("HOME", root_ / "home");
  ASSERT_TRUE(save_workspace(identifier_, "w").ok());
  EXPECT_EQ(read_bytes(root_ / "home/.config/com.tavic.paneloom/workspace.json"), "w");
}

// The path is used as given: "a\\b" is one folder named a\b, and "h\\" is a folder whose name ends
// in a backslash, with "/.config" added after it. The final check finds exactly those two names
// under root_.
TEST_F(PosixSettingsFiles, a_backslash_in_the_variables_is_part_of_a_folders_name) {
  env_.set("XDG_CONFIG_HOME", root_.path() + "/a\\b");
  ASSERT_TRUE(save_workspace(identifier_, "w").ok());
  EXPECT_EQ(read_bytes(root_.path() + "/a\\b/com.tavic.paneloom/workspace.json"), "w");
  EXPECT_EQ(load_workspace(identifier_).value(), "w");
  ::unsetenv("XDG_CONFIG_HOME");
  env_.set("HOME", root_.path() + "/h\\");
  ASSERT_TRUE(save_profiles(identifier_, "p").ok());
  EXPECT_EQ(read_bytes(root_.path() + "/h\\/.config/com.tavic.paneloom/profiles.json"), "p");
  EXPECT_EQ(folder_names(root_.path()), (std::vector<std::string>{"a\\b", "h\\"}));
}

// Nothing is cached between calls. Once XDG_CONFIG_HOME moves, a load finds nothing at the new
// place and a save writes there, while "first" stays in the old profiles.json.
TEST_F(PosixSettingsFiles, the_folder_is_resolved_anew_at_every_call) {
  ASSERT_TRUE(save_profiles(identifier_, "first").ok());
  env_.set("XDG_CONFIG_HOME", root_ / "elsewhere");
  EXPECT_EQ(load_profiles(identifier_).value(), std::nullopt);
  ASSERT_TRUE(save_profiles(identifier_, "second").ok());
  EXPECT_EQ(read_bytes(root_ / "elsewhere/com.tavic.paneloom/profiles.json"), "second");
  EXPECT_EQ(read_bytes(file(kFiles[0])), "first");
}

// For each file a symlink points into root_/dotfiles. The save of "new" must write through it, so
// the link stays a link to the same target. The target then holds only "new", with no tail left
// from the longer old text.
TEST_F(PosixSettingsFiles, a_linked_settings_file_is_read_and_replaced_through_the_link) {
  std::filesystem::create_directories(folder());
  std::filesystem::create_directories(root_ / "dotfiles");
  for (const auto& f : kFiles) {
    const std::string target = root_ / (std::string("dotfiles/") + f.name);
    write_bytes(target, "old content that is longer");
    ASSERT_EQ(::symlink(target.c_str(), file(f).c_str()), 0) << f.name;

    EXPECT_EQ(f.load(identifier_).value(), "old content that is longer") << f.name;
    ASSERT_TRUE(f.save(identifier_, "new").ok()) << f.name;
    EXPECT_TRUE(std::filesystem::is_symlink(file(f))) << f.name;
    EXPECT_EQ(std::filesystem::read_symlink(file(f)).string(), target) << f.name;
    EXPECT_EQ(read_bytes(target), "new") << f.name;
    EXPECT_EQ(f.load(identifier_).value(), "new") << f.name;
  }
  // Only the two targets are in dotfiles, so a save through a link leaves no extra or temporary
  // file beside the target.
  EXPECT_EQ(folder_names(root_ / "dotfiles"), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// A folder in the file's place cannot be read, so the backup fails with the system's text. The
// folder listing shows that no .bak was written.
TEST_F(PosixSettingsFiles, a_backup_that_cannot_read_the_file_fails_and_writes_nothing) {
  for (const auto& f : kFiles) {
    std::filesystem::create_directories(file(f));
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_FALSE(kept.ok()) << f.name;
    EXPECT_EQ(kept.error(), "Is a directory (os error 21)") << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// /proc/self/pagemap is a regular file of size 0 that reads on far past any memory.
TEST_F(PosixSettingsFiles, a_file_that_never_ends_is_refused_at_the_bound_by_loads_and_backups) {
  // Each settings file is linked to pagemap, so a load or a backup must stop at kMaxReadBytes and
  // report the EFBIG text instead of reading on. No .bak file is left behind either.
  std::filesystem::create_directories(folder());
  for (const auto& f : kFiles) {
    ASSERT_EQ(::symlink("/proc/self/pagemap", file(f).c_str()), 0) << f.name;
    const auto loaded = f.load(identifier_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "File too large (os error 27)") << f.name;
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_FALSE(kept.ok()) << f.name;
    EXPECT_EQ(kept.error(), "File too large (os error 27)") << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// The bound is inclusive: a file of exactly kMaxReadBytes loads whole, and one byte more is
// refused.
TEST_F(PosixSettingsFiles, a_file_up_to_the_bound_is_read_and_one_byte_more_is_refused) {
  std::filesystem::create_directories(folder());
  write_bytes(file(kFiles[0]), std::string(platform::os::kMaxReadBytes, 'x'));
  const auto whole = load_profiles(identifier_);
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole.value()->size(), platform::os::kMaxReadBytes);
  write_bytes(file(kFiles[0]), std::string(platform::os::kMaxReadBytes + 1, 'x'));
  const auto over = load_profiles(identifier_);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "File too large (os error 27)");
}

// A kind that reads as a path reaches no file beside the settings folder.
TEST_F(PosixSettingsFiles, a_backup_by_a_path_leaves_the_files_beside_the_folder) {
  // A file named secret sits beside the settings folder. The kinds tried are relative paths that
  // would reach it.
  write_bytes(root_ / "config/secret", "s");
  write_bytes(file(kFiles[0]), "p");
  for (const std::string kind : {"../secret", "../../config/secret"}) {
    const auto kept = backup_settings_file(identifier_, kind);
    ASSERT_FALSE(kept.ok()) << kind;
    EXPECT_EQ(kept.error(), "unknown settings file `" + kind + "`, expected `profiles` or `workspace`");
  }
  // No backup was made: the folder still holds only profiles.json, and config holds only the
  // folder and secret.
  EXPECT_EQ(folder_names(folder()), std::vector<std::string>{"profiles.json"});
  EXPECT_EQ(folder_names(root_ / "config"), (std::vector<std::string>{"com.tavic.paneloom", "secret"}));
}

}  // namespace
}  // namespace paneloom::lib::commands

#include "lib/commands/settings_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "environment_guard.h"
#include "support/test_app_handle.h"
#include "temp_dir.h"

namespace paneloom::commands {
namespace {

using testing::EnvironmentGuard;
using testing::folder_names;
using testing::read_bytes;
using testing::TempDir;
using testing::TestAppHandle;
using testing::write_bytes;

using Load = std::function<Result<std::optional<std::string>>(window::AppHandle&)>;
using Save = std::function<Status(window::AppHandle&, std::string)>;

struct SettingsFile {
  const char* name;
  const char* kind;  // how the interface names it to `backup_settings_file`
  Load load;
  Save save;
};

/** Both file pairs behave alike, so every test runs for each. */
const SettingsFile kFiles[] = {
    {"profiles.json", "profiles", load_profiles, save_profiles},
    {"workspace.json", "workspace", load_workspace, save_workspace},
};

class SettingsFiles : public ::testing::Test {
 protected:
  SettingsFiles() {
    ::unsetenv("HOME");
    env_.set("XDG_CONFIG_HOME", root_ / "config");
  }

  std::string folder() const { return root_ / "config/com.tavic.paneloom"; }
  std::string file(const SettingsFile& f) const { return folder() + "/" + f.name; }

  EnvironmentGuard env_;
  TempDir root_;
  TestAppHandle app_;
};

TEST_F(SettingsFiles, first_start_loads_nothing_and_the_first_save_creates_folder_and_file) {
  for (const auto& f : kFiles) {
    std::filesystem::remove_all(root_ / "config");
    const auto before = f.load(app_);
    ASSERT_TRUE(before.ok()) << f.name << ": " << before.error();
    EXPECT_EQ(before.value(), std::nullopt) << f.name;

    const auto saved = f.save(app_, "{\"schemaVersion\": 1}");
    ASSERT_TRUE(saved.ok()) << f.name << ": " << saved.error();
    EXPECT_EQ(read_bytes(file(f)), "{\"schemaVersion\": 1}") << f.name;
    EXPECT_EQ(f.load(app_).value(), "{\"schemaVersion\": 1}") << f.name;
    EXPECT_EQ(folder_names(folder()), std::vector<std::string>{f.name}) << f.name;
  }
}

TEST_F(SettingsFiles, folder_present_file_missing_loads_nothing) {
  std::filesystem::create_directories(folder());
  for (const auto& f : kFiles) {
    const auto loaded = f.load(app_);
    ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
    EXPECT_EQ(loaded.value(), std::nullopt) << f.name;
  }
}

TEST_F(SettingsFiles, saved_text_comes_back_byte_for_byte) {
  const std::string texts[] = {
      std::string(10000, 'x'),       // then shorter over longer
      "{}",                          // no line end added
      "\xEF\xBB\xBF{\"a\": 1}\r\n",  // byte-order mark and line end kept
      "",                            // the empty text, not nothing
      "{\"t\": \"\xE4\xB8\xAD\xE6\x96\x87\"}",
  };
  for (const auto& f : kFiles) {
    for (const auto& text : texts) {
      ASSERT_TRUE(f.save(app_, text).ok()) << f.name;
      EXPECT_EQ(read_bytes(file(f)), text) << f.name;
      const auto loaded = f.load(app_);
      ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
      ASSERT_TRUE(loaded.value().has_value()) << f.name;
      EXPECT_EQ(*loaded.value(), text) << f.name;
    }
  }
}

TEST_F(SettingsFiles, the_two_files_are_kept_apart) {
  ASSERT_TRUE(save_profiles(app_, "profiles").ok());
  ASSERT_TRUE(save_workspace(app_, "workspace").ok());
  EXPECT_EQ(load_profiles(app_).value(), "profiles");
  EXPECT_EQ(load_workspace(app_).value(), "workspace");
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

TEST_F(SettingsFiles, a_file_of_invalid_utf8_is_an_error_not_nothing) {
  for (const auto& f : kFiles) {
    write_bytes(file(f), "{\"name\": \"\xFF\xFE\"}");
    const auto loaded = f.load(app_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "stream did not contain valid UTF-8") << f.name;
  }
}

TEST_F(SettingsFiles, a_folder_in_the_files_place_fails_both_ways_and_leaves_it) {
  for (const auto& f : kFiles) {
    std::filesystem::create_directories(file(f));
    const auto loaded = f.load(app_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "Is a directory (os error 21)") << f.name;
    const auto saved = f.save(app_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), "Is a directory (os error 21)") << f.name;
    EXPECT_TRUE(std::filesystem::is_directory(file(f))) << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

TEST_F(SettingsFiles, a_file_in_the_settings_folders_place_is_an_error) {
  write_bytes(folder(), "not a folder");
  for (const auto& f : kFiles) {
    const auto loaded = f.load(app_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "Not a directory (os error 20)") << f.name;
    const auto saved = f.save(app_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), "File exists (os error 17)") << f.name;
  }
  EXPECT_EQ(read_bytes(folder()), "not a folder");
}

TEST_F(SettingsFiles, unknown_roaming_folder_fails_every_file_command) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  for (const auto& f : kFiles) {
    const auto loaded = f.load(app_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "unknown path") << f.name;
    const auto saved = f.save(app_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), "unknown path") << f.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(root_.path()));
}

TEST_F(SettingsFiles, without_xdg_config_home_the_folder_is_under_home) {
  ::unsetenv("XDG_CONFIG_HOME");
  env_.set("HOME", root_ / "home");
  ASSERT_TRUE(save_workspace(app_, "w").ok());
  EXPECT_EQ(read_bytes(root_ / "home/.config/com.tavic.paneloom/workspace.json"), "w");
}

TEST_F(SettingsFiles, the_folder_is_resolved_anew_at_every_call) {
  ASSERT_TRUE(save_profiles(app_, "first").ok());
  env_.set("XDG_CONFIG_HOME", root_ / "elsewhere");
  EXPECT_EQ(load_profiles(app_).value(), std::nullopt);
  ASSERT_TRUE(save_profiles(app_, "second").ok());
  EXPECT_EQ(read_bytes(root_ / "elsewhere/com.tavic.paneloom/profiles.json"), "second");
  EXPECT_EQ(read_bytes(file(kFiles[0])), "first");
}

TEST_F(SettingsFiles, a_linked_settings_file_is_read_and_replaced_through_the_link) {
  std::filesystem::create_directories(folder());
  std::filesystem::create_directories(root_ / "dotfiles");
  for (const auto& f : kFiles) {
    const std::string target = root_ / (std::string("dotfiles/") + f.name);
    write_bytes(target, "old content that is longer");
    ASSERT_EQ(::symlink(target.c_str(), file(f).c_str()), 0) << f.name;

    EXPECT_EQ(f.load(app_).value(), "old content that is longer") << f.name;
    ASSERT_TRUE(f.save(app_, "new").ok()) << f.name;
    EXPECT_TRUE(std::filesystem::is_symlink(file(f))) << f.name;
    EXPECT_EQ(std::filesystem::read_symlink(file(f)).string(), target) << f.name;
    EXPECT_EQ(read_bytes(target), "new") << f.name;
    EXPECT_EQ(f.load(app_).value(), "new") << f.name;
  }
  EXPECT_EQ(folder_names(root_ / "dotfiles"), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

TEST_F(SettingsFiles, a_backup_copies_the_bytes_beside_the_file_and_leaves_the_file) {
  for (const auto& f : kFiles) {
    // Bytes the interface cannot even read are the ones most worth keeping.
    const std::string unusable = "\xEF\xBB\xBF{\"tabs\": [\xFF],";
    write_bytes(file(f), unusable);
    const auto kept = backup_settings_file(app_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::string(f.name) + ".bak");
    EXPECT_EQ(read_bytes(file(f) + ".bak"), unusable) << f.name;
    EXPECT_EQ(read_bytes(file(f)), unusable) << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "profiles.json.bak",
                                                              "workspace.json", "workspace.json.bak"}));
}

TEST_F(SettingsFiles, a_backup_replaces_an_older_copy_whole) {
  for (const auto& f : kFiles) {
    write_bytes(file(f) + ".bak", std::string(5000, 'o'));
    write_bytes(file(f), "newer");
    ASSERT_TRUE(backup_settings_file(app_, f.kind).ok()) << f.name;
    EXPECT_EQ(read_bytes(file(f) + ".bak"), "newer") << f.name;
  }
}

TEST_F(SettingsFiles, a_backup_of_a_missing_file_copies_nothing) {
  for (const auto& f : kFiles) {
    const auto kept = backup_settings_file(app_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::nullopt) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(SettingsFiles, a_backup_that_cannot_read_the_file_fails_and_writes_nothing) {
  for (const auto& f : kFiles) {
    std::filesystem::create_directories(file(f));
    const auto kept = backup_settings_file(app_, f.kind);
    ASSERT_FALSE(kept.ok()) << f.name;
    EXPECT_EQ(kept.error(), "Is a directory (os error 21)") << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

TEST_F(SettingsFiles, a_backup_names_a_settings_file_by_kind_never_by_path) {
  write_bytes(root_ / "config/secret", "s");
  write_bytes(file(kFiles[0]), "p");
  for (const std::string kind :
       {"profiles.json", "Profiles", "../secret", "/etc/passwd", "", "profiles ", "workspace.json.bak"}) {
    const auto kept = backup_settings_file(app_, kind);
    ASSERT_FALSE(kept.ok()) << kind;
    EXPECT_EQ(kept.error(), "unknown settings file `" + kind + "`, expected `profiles` or `workspace`");
  }
  EXPECT_EQ(folder_names(folder()), std::vector<std::string>{"profiles.json"});
  EXPECT_EQ(folder_names(root_ / "config"), (std::vector<std::string>{"com.tavic.paneloom", "secret"}));
}

}  // namespace
}  // namespace paneloom::commands

// The settings files in Roaming AppData, with the Windows system's texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/os/os_error.h"
#include "settings_files_fixture.h"

namespace paneloom::lib::commands {
namespace {

using testing::folder_names;
using testing::fs_path;
using testing::read_bytes;
using testing::write_bytes;

TEST_F(SettingsFiles, the_folder_is_the_identifier_in_the_users_roaming_folder) {
  ASSERT_TRUE(save_profiles(identifier_, "p").ok());
  const auto roaming = platform::os::roaming_folder();
  ASSERT_TRUE(roaming.ok()) << roaming.error();
  EXPECT_EQ(read_bytes(roaming.value() + "\\com.tavic.paneloom\\profiles.json"), "p");
}

// For each settings file a directory is made where the file should be. Backing it up fails with
// the system's access-denied text and leaves the directory in place, and the final listing shows
// that no backup was written beside it.
TEST_F(SettingsFiles, a_backup_of_a_folder_in_the_files_place_is_access_denied_and_it_stays) {
  for (const auto& f : kFiles) {
    std::filesystem::create_directories(fs_path(file(f)));
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_FALSE(kept.ok()) << f.name;
    EXPECT_EQ(kept.error(), platform::os::os_error_text(ERROR_ACCESS_DENIED)) << f.name;
    EXPECT_TRUE(std::filesystem::is_directory(fs_path(file(f)))) << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// With the read-only attribute set, a load still succeeds, while a save fails with access denied
// and leaves the old bytes.
TEST_F(SettingsFiles, a_read_only_file_is_loaded_but_never_saved_over) {
  for (const auto& f : kFiles) {
    write_bytes(file(f), "kept");
    ASSERT_TRUE(::SetFileAttributesW(fs_path(file(f)).c_str(), FILE_ATTRIBUTE_READONLY)) << f.name;
    EXPECT_EQ(f.load(identifier_).value(), "kept") << f.name;
    const auto saved = f.save(identifier_, "new");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), platform::os::os_error_text(ERROR_ACCESS_DENIED)) << f.name;
    EXPECT_EQ(read_bytes(file(f)), "kept") << f.name;
    ::SetFileAttributesW(fs_path(file(f)).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // The listing shows that the failed saves left no extra file in the folder.
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

}  // namespace
}  // namespace paneloom::lib::commands

/*
 * Checks that roaming_folder returns the user's roaming known folder, as an absolute path to an
 * existing directory. The answer must stay the same after the POSIX and Windows variables that
 * could point elsewhere are changed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "environment_guard.h"
#include "platform/os/roaming_folder.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;
using testing::fs_path;

TEST(Win32RoamingFolder, is_the_users_known_folder_whatever_the_posix_variables_say) {
  const auto folder = roaming_folder();
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_TRUE(folder.value().ends_with("\\AppData\\Roaming")) << folder.value();
  EXPECT_TRUE(fs_path(folder.value()).is_absolute()) << folder.value();
  EXPECT_TRUE(std::filesystem::is_directory(fs_path(folder.value()))) << folder.value();

  // XDG_CONFIG_HOME, HOME and even APPDATA are set to other places. The second answer must still
  // equal the first.
  EnvironmentGuard env;
  env.set("XDG_CONFIG_HOME", "C:\\elsewhere");
  env.set("HOME", "C:\\home");
  env.set("APPDATA", "C:\\not-the-known-folder");
  const auto again = roaming_folder();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), folder.value());
}

}  // namespace
}  // namespace paneloom::platform::os

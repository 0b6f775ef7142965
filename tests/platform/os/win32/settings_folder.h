#pragma once
// The settings folder for a test: the user's own, which no variable can move, so whatever is
// there is set aside for the test and put back afterwards. Tests that use it run one at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/roaming_folder.h"

namespace paneloom::testing {

class SettingsFolder {
 public:
  SettingsFolder() {
    const auto roaming = platform::os::roaming_folder();
    if (!roaming) {
      ADD_FAILURE() << "no roaming folder: " << roaming.error();
      return;
    }
    folder_ = roaming.value() + "\\com.tavic.paneloom";
    path_ = std::filesystem::path(std::u8string(folder_.begin(), folder_.end()));
    kept_ = path_;
    kept_ += ".kept-during-tests";
    std::error_code error;
    std::filesystem::remove_all(kept_, error);
    if (std::filesystem::exists(path_)) std::filesystem::rename(path_, kept_);
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (std::filesystem::exists(kept_)) std::filesystem::rename(kept_, path_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  /** NAME=VALUE entries of the environment that leads the host here: none is needed. */
  std::vector<std::string> overrides() const { return {}; }
  std::filesystem::path path() const { return path_; }
  /** The folder as the host names it. */
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::filesystem::path path_;
  std::filesystem::path kept_;
};

}  // namespace paneloom::testing

#pragma once
// The settings folder a harness under test uses: a fresh one, through XDG_CONFIG_HOME.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace paneloom::testing {

class SettingsFolder {
 public:
  SettingsFolder() {
    static std::atomic<int> made{0};
    root_ = std::filesystem::temp_directory_path() /
            ("paneloom-harness-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(root_);
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  /** The environment the harness needs to use it. */
  std::vector<std::string> overrides() const { return {"XDG_CONFIG_HOME=" + root_.string()}; }
  std::filesystem::path path() const { return root_ / "com.tavic.paneloom"; }

 private:
  std::filesystem::path root_;
};

}  // namespace paneloom::testing

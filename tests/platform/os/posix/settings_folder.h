#pragma once
// The settings folder for a test: a fresh one under a temporary folder, reached through
// XDG_CONFIG_HOME.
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
            ("paneloom-settings-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(root_);
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  /** NAME=VALUE entries of the environment that leads the host here. */
  std::vector<std::string> overrides() const { return {"XDG_CONFIG_HOME=" + root_.string()}; }
  std::filesystem::path path() const { return root_ / "com.tavic.paneloom"; }
  /** The folder as the host names it. */
  std::string folder() const { return path().string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace paneloom::testing

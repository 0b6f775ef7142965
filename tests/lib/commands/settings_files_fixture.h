#pragma once
// The settings-file commands on a settings folder of the test's own (see settings_folder.h), for
// both files alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "environment_guard.h"
#include "lib/commands/settings_files.h"
#include "platform/os/paths.h"
#include "settings_folder.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {

using Load = std::function<Result<std::optional<std::string>>(std::string_view)>;
using Save = std::function<Status(std::string_view, std::string)>;

struct SettingsFile {
  const char* name;
  const char* kind;  // how the interface names it to `backup_settings_file`
  Load load;
  Save save;
};

/** Both file pairs behave alike, so every test runs for each. */
inline const SettingsFile kFiles[] = {
    {"profiles.json", "profiles", load_profiles, save_profiles},
    {"workspace.json", "workspace", load_workspace, save_workspace},
};

class SettingsFiles : public ::testing::Test {
 protected:
  SettingsFiles() {
    for (const auto& entry : settings_.overrides()) {
      const auto equals = entry.find('=');
      env_.set(entry.substr(0, equals), entry.substr(equals + 1));
    }
  }

  std::string folder() const { return settings_.folder(); }
  /** Where the file is, as this system's file calls take it. */
  std::string file(const SettingsFile& f) const {
    return platform::os::native_path(platform::os::child_path(folder(), f.name));
  }
  std::string backup(const SettingsFile& f) const { return file(f) + ".bak"; }

  testing::EnvironmentGuard env_;
  testing::SettingsFolder settings_;
  const std::string identifier_ = "com.tavic.paneloom";
};

}  // namespace paneloom::lib::commands

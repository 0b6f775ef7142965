#pragma once
// Shell detection on a fake machine: a temporary folder, and an environment holding none of the
// variables detection reads until a test sets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "environment_guard.h"
#include "lib/commands/shells.h"
#include "platform/os/paths.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {

using testing::EnvironmentGuard;
using testing::TempDir;
using testing::write_bytes;

inline constexpr const char* kVariables[] = {
    "PATH", "ProgramFiles", "ProgramW6432", "ProgramFiles(x86)", "LOCALAPPDATA", "SystemRoot"};

/** Each test starts from an environment holding none of the variables detection reads. */
class DetectShells : public ::testing::Test {
 protected:
  DetectShells() {
    for (const char* name : kVariables) env_.unset_every_spelling(name);
  }

  /** Where a path of the fake machine is, its "\\" read as folder separators (on POSIX as "/"). */
  std::string fake_machine_path(const std::string& relative) const {
    std::string path = root_ / relative;
    if (std::filesystem::path::preferred_separator == '/') std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }

  /** Creates an empty file under the fake machine; answers its POSIX path. */
  std::string make_file(const std::string& relative) {
    const std::string path = fake_machine_path(relative);
    write_bytes(path, "");
    return path;
  }
  std::string make_folder(const std::string& relative) {
    std::filesystem::create_directories(fake_machine_path(relative));
    return root_ / relative;
  }

  std::optional<ShellInfo> find(const std::string& id) {
    for (auto& shell : detect_shells())
      if (shell.id == id) return shell;
    return std::nullopt;
  }
  std::optional<std::string> program_of(const std::string& id) {
    auto shell = find(id);
    return shell ? std::optional(shell->program) : std::nullopt;
  }

  EnvironmentGuard env_;
  TempDir root_;
};

inline std::vector<std::string> ids(const std::vector<ShellInfo>& shells) {
  std::vector<std::string> result;
  for (const auto& shell : shells) result.push_back(shell.id);
  return result;
}

}  // namespace paneloom::lib::commands

/*
 * Reads and writes the profiles and workspace settings files, and copies either one to a ".bak"
 * file beside it, inside a folder named by `identifier` under the roaming folder. Each call
 * resolves that folder afresh through settings_folder, so nothing is cached between calls. A save
 * refuses contents larger than a load would accept, creates the folder, then writes atomically. A
 * backup reads raw bytes under a separate size limit, so a file that loading would refuse is still
 * copied.
 */
#include "lib/commands/settings_files.h"

#include <string>
#include <string_view>

#include "platform/os/atomic_write.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/roaming_folder.h"

namespace paneloom::lib::commands {

namespace {

constexpr std::string_view kProfilesFile = "profiles.json";
constexpr std::string_view kWorkspaceFile = "workspace.json";
constexpr std::string_view kBackupSuffix = ".bak";

/** The settings folder, resolved anew at every call. */
Result<std::string> settings_folder(std::string_view identifier) {
  auto roaming = platform::os::roaming_folder();
  // A Result<std::string> either way, so an error is passed on unchanged.
  if (!roaming) return roaming;
  return platform::os::child_path(roaming.value(), identifier);
}

Result<std::optional<std::string>> load_settings_file(std::string_view identifier,
                                                      std::string_view file_name) {
  auto folder = settings_folder(identifier);
  // take_error moves the text into the optional-returning result type, since the two Result types
  // differ.
  if (!folder) return std::move(folder).take_error();
  return platform::os::read_text_file(platform::os::child_path(folder.value(), file_name));
}

Status save_settings_file(std::string_view identifier, std::string_view file_name,
                          std::string_view contents) {
  // A file the next load would refuse is as good as lost: refused before anything on disk changes.
  if (contents.size() > platform::os::kMaxReadBytes)
    return Err{"too large to save: " + std::to_string(contents.size()) +
               " bytes, where a settings file holds at most " + std::to_string(platform::os::kMaxReadBytes)};
  auto folder = settings_folder(identifier);
  if (!folder) return std::move(folder).take_error();
  // The folder is created before the write, so the first save on a fresh machine succeeds.
  if (auto created = platform::os::create_folders(folder.value()); !created) return created;
  return platform::os::write_file_atomically(platform::os::child_path(folder.value(), file_name), contents);
}

// Turns the interface's short names into file names; any other name fails with a text that lists
// both accepted ones.
Result<std::string_view> settings_file_named(std::string_view file) {
  if (file == "profiles") return kProfilesFile;
  if (file == "workspace") return kWorkspaceFile;
  return Err{"unknown settings file `" + std::string(file) + "`, expected `profiles` or `workspace`"};
}

}  // namespace

Result<std::optional<std::string>> load_profiles(std::string_view identifier) {
  return load_settings_file(identifier, kProfilesFile);
}

Result<std::optional<std::string>> load_workspace(std::string_view identifier) {
  return load_settings_file(identifier, kWorkspaceFile);
}

Status save_profiles(std::string_view identifier, std::string contents) {
  return save_settings_file(identifier, kProfilesFile, contents);
}

Status save_workspace(std::string_view identifier, std::string contents) {
  return save_settings_file(identifier, kWorkspaceFile, contents);
}

Result<std::optional<std::string>> backup_settings_file(std::string_view identifier, std::string_view file) {
  auto name = settings_file_named(file);
  if (!name) return std::move(name).take_error();
  auto folder = settings_folder(identifier);
  if (!folder) return std::move(folder).take_error();
  // Raw bytes: a file that is not valid UTF-8, or too large to load, is one of those worth keeping.
  auto bytes = platform::os::read_file(platform::os::child_path(folder.value(), name.value()),
                                       platform::os::kMaxCopyBytes);
  if (!bytes) return std::move(bytes).take_error();
  // An empty read means there is nothing to copy: no backup is written and the result is an empty
  // optional.
  if (!bytes.value()) return std::optional<std::string>();
  // e.g. "profiles" becomes "profiles.json.bak" in the same folder.
  std::string backup = std::string(name.value()) + std::string(kBackupSuffix);
  if (auto written = platform::os::write_file_atomically(platform::os::child_path(folder.value(), backup),
                                                         *bytes.value());
      !written)
    return std::move(written).take_error();
  // Returns the backup's file name, not its full path.
  return std::optional<std::string>(std::move(backup));
}

}  // namespace paneloom::lib::commands

#pragma once
// The two settings files in the user's roaming application-data folder, in the folder named by the
// application identifier, stored byte for byte.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace paneloom::lib::commands {

/** The file's text; nothing when it does not exist; else the error text. */
Result<std::optional<std::string>> load_profiles(std::string_view identifier);
Result<std::optional<std::string>> load_workspace(std::string_view identifier);

/** Replaces the file atomically: a reader sees the old or the new text, never part of one. */
Status save_profiles(std::string_view identifier, std::string contents);
Status save_workspace(std::string_view identifier, std::string contents);

/**
 * Copies a settings file that the interface could not use, byte for byte, to "<name>.bak" beside it,
 * replacing an older copy, so that a save over it loses nothing. `file` is "profiles" or "workspace",
 * never a path. Answers the copy's file name, nothing when there is no file to copy, or the error text.
 */
Result<std::optional<std::string>> backup_settings_file(std::string_view identifier, std::string_view file);

}  // namespace paneloom::lib::commands

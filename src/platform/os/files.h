#pragma once
// Reading whole files and creating folders. Paths use Windows semantics (see paths.h).
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace paneloom::os {

/** The whole file, byte for byte; nothing when the file or a folder on its path does not exist. */
Result<std::optional<std::string>> read_file(std::string_view path);

/**
 * The whole file as UTF-8 text, byte for byte. Nothing when the file or a folder on its path
 * does not exist; "stream did not contain valid UTF-8" for other bytes; else the os error.
 */
Result<std::optional<std::string>> read_text_file(std::string_view path);

/** Creates the folder and every missing folder above it; an existing folder is no error. */
Status create_folders(std::string_view path);

}  // namespace paneloom::os

#pragma once
// The user's roaming application-data folder: on Windows the known folder Roaming AppData, on
// POSIX the XDG configuration folder.
#include <string>

#include "base/result.h"

namespace paneloom::platform::os {

/**
 * Windows: the known folder of the current user. POSIX: $XDG_CONFIG_HOME when it is an absolute
 * path, else $HOME/.config when HOME is not empty. When the system gives none, the error
 * "unknown path". Read anew at every call.
 */
Result<std::string> roaming_folder();

}  // namespace paneloom::platform::os

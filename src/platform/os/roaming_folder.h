#pragma once
// The user's roaming application-data folder; on POSIX the XDG configuration folder.
#include <string>

#include "lib/result.h"

namespace paneloom::os {

/**
 * $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME is not empty;
 * with neither, the error "unknown path". Read anew at every call.
 */
Result<std::string> roaming_folder();

}  // namespace paneloom::os

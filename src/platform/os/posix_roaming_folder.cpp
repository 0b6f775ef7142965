#include <cstdlib>
#include <string_view>

#include "platform/os/paths.h"
#include "platform/os/roaming_folder.h"

namespace paneloom::platform::os {

Result<std::string> roaming_folder() {
  // These are POSIX names, so they are read exactly as spelled. A relative XDG_CONFIG_HOME is
  // invalid by the XDG rules and is ignored like an unset one.
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/') return std::string(config_home);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return child_path(home, ".config");
  return Err{"unknown path"};
}

}  // namespace paneloom::platform::os

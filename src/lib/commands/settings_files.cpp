#include "lib/commands/settings_files.h"

namespace paneloom::commands {

Result<std::optional<std::string>> load_profiles(window::AppHandle&) { return Err{"not built yet"}; }
Result<std::optional<std::string>> load_workspace(window::AppHandle&) { return Err{"not built yet"}; }
Status save_profiles(window::AppHandle&, std::string) { return Err{"not built yet"}; }
Status save_workspace(window::AppHandle&, std::string) { return Err{"not built yet"}; }

}  // namespace paneloom::commands

#include "lib/commands/open_external.h"

namespace paneloom::commands {

Status open_external(std::string) { return Err{"not built yet"}; }

}  // namespace paneloom::commands

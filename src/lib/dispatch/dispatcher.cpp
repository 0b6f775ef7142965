#include "lib/dispatch/dispatcher.h"

namespace paneloom {

// Filled in with the command table; until then every name is left to the shell's own answer.
bool dispatch_command(window::CommandRequest) { return false; }

}  // namespace paneloom

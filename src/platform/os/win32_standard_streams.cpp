/*
 * Supplies the standard-streams hook as a function that does nothing here.
 */
#include "platform/os/standard_streams.h"

namespace paneloom::platform::os {

void open_missing_standard_streams() {}

}  // namespace paneloom::platform::os

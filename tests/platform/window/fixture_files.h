#pragma once
// The fixture table generated from fixtures/dist by the same generator as the real one.
#include "platform/window/embedded_files.h"

namespace paneloom::generated {

window::EmbeddedFiles fixture_files();

}  // namespace paneloom::generated

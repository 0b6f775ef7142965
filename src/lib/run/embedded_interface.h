#pragma once
// The built interface files compiled into the executable (generated from dist/ by the build).
#include "shell/embedded_files.h"

namespace paneloom::generated {

/** The table with the script's digest in the global digest table; fixed data, nothing decoded. */
shell::EmbeddedFiles embedded_interface_files();

}  // namespace paneloom::generated

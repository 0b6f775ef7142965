#pragma once
// Expanding ${NAME} references in an environment change's value.
#include <string>
#include <string_view>

#include "platform/pty/command.h"

namespace paneloom::pty {

/**
 * Replaces each ${NAME} whose NAME the table holds exactly by its value. Unknown references and a
 * "${" without a closing brace are copied; substituted text is not scanned again.
 */
std::string expand_env_value(std::string_view value, const platform::pty::Environment& lookup);

}  // namespace paneloom::pty

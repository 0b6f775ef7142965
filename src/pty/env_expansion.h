#pragma once
// Expanding ${NAME} references in an environment change's value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pty/command.h"

namespace paneloom::pty {

/**
 * Replaces each ${NAME} whose NAME the table holds exactly by its value. Unknown references and a
 * "${" without a closing brace are copied; substituted text is not scanned again. Nothing once the
 * result would pass `limit` bytes: it stops there rather than build it.
 */
std::optional<std::string> expand_env_value(std::string_view value, const platform::pty::Environment& lookup,
                                            std::size_t limit = SIZE_MAX);

}  // namespace paneloom::pty

#pragma once
// Reading the host process's environment the way the Windows lookup does.
#include <optional>
#include <string>
#include <string_view>

namespace paneloom::os {

/**
 * The value of a variable, the name compared without regard to (ASCII) case. When several
 * entries match, the one spelled exactly like `name` wins, else the first in the environment.
 * A value that is not valid UTF-8 counts as absent; an empty value is present.
 */
std::optional<std::string> env_var(std::string_view name);

}  // namespace paneloom::os

#pragma once
// Reading the host process's environment the way the Windows lookup does.
#include <optional>
#include <string>
#include <string_view>

namespace paneloom::platform::os {

/**
 * The value of a variable, the name compared without regard to case: on Windows by the system's
 * own lookup; on POSIX by ASCII case, the entry spelled exactly like `name` winning over others,
 * else the first in the environment. A value that is not valid text (UTF-8 here, UTF-16 on
 * Windows) counts as absent; an empty value is present.
 */
std::optional<std::string> env_var(std::string_view name);

}  // namespace paneloom::platform::os

#pragma once
// Reading the `env` list of the spawn options: environment changes in object or array form.
#include <nlohmann/json.hpp>
#include <vector>

#include "base/result.h"
#include "pty/spawn_opts.h"

namespace paneloom::pty {

/** `value` must already be an array; the error is the first failing entry's own text. */
Result<std::vector<EnvMutation>> read_env_list(const nlohmann::json& value);

/** One entry: an object tagged by "op", or an array whose first element is the tag. */
Result<EnvMutation> read_env_mutation(const nlohmann::json& value);

}  // namespace paneloom::pty

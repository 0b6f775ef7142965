#pragma once
// The spawn options of one terminal session and its environment changes, as read from JSON.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace paneloom::pty {

struct EnvSet {
  std::string key;
  std::string value;
};

struct EnvUnset {
  std::string key;
};

using EnvMutation = std::variant<EnvSet, EnvUnset>;

struct SpawnOpts {
  std::string shell;
  std::vector<std::string> args;
  std::optional<std::string> cwd;
  std::vector<EnvMutation> env;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
};

/**
 * Refuses a change whose key holds "=", the end of a name in the system's environment: Windows would
 * get two entries of one name, POSIX another variable's value. The text is the first such key's.
 */
Status check_variable_names(const std::vector<EnvMutation>& env);

/** Reads the `opts` argument of spawn_pty (object or array form); the error is the decoding text. */
Result<SpawnOpts> decode_spawn_opts_arg(const nlohmann::json& value);

}  // namespace paneloom::pty

#pragma once
// The window shell's record of one command call from the page, handed to the command handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "shell/app_handle.h"
#include "shell/reply.h"

namespace paneloom::shell {

using RawBody = std::vector<std::uint8_t>;

struct CommandRequest {
  std::string name;
  std::variant<nlohmann::json, RawBody> payload;
  std::shared_ptr<AppHandle> app;
  Reply reply;
};

/** Returns false when the name is not a command it handles; the shell then answers the call itself. */
using CommandHandler = std::function<bool(CommandRequest)>;

}  // namespace paneloom::shell

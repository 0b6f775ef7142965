/*
 * Builds the exit message by concatenation; no code becomes JSON null:
 * {"type":"exit","code":null}.
 */
#include "pty/pty_event.h"

namespace paneloom::pty {

std::string encode_pty_exit(std::optional<std::int32_t> code) {
  return std::string(R"({"type":"exit","code":)") + (code ? std::to_string(*code) : "null") + "}";
}

}  // namespace paneloom::pty

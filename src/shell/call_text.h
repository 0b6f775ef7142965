#pragma once
// Reading the JSON text of one call ({"cmd": …, "args": …}) without ever building a value nested so
// deep that copying it (recursive in the JSON library, as freeing is in some versions) could
// exhaust the stack.
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.h"

namespace paneloom::shell {

/** Arrays and objects nested inside a call's arguments, at most. */
inline constexpr int kMaxArgumentDepth = 512;

/**
 * The parsed call: a discarded value when the text is not JSON, "arguments nested too deeply" when
 * any array or object lies more than kMaxArgumentDepth levels inside the call's own object (the
 * text is then not parsed at all).
 */
Result<nlohmann::json> parse_call_text(std::string_view text);

}  // namespace paneloom::shell

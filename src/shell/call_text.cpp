#include "shell/call_text.h"

#include <cstdint>

namespace paneloom::shell {

namespace {

// Counts brackets outside strings. On any prefix the parser accepts, this is exactly its nesting,
// and the parser stops at the first fault, so it can never build deeper than what is counted here.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

Result<nlohmann::json> parse_call_text(std::string_view text) {
  // The call's own object is one level more.
  if (nests_deeper_than(text, kMaxArgumentDepth + 1)) return Err{"arguments nested too deeply"};
  // Every other integer without a minus sign reads as unsigned and every one with it as below 0,
  // except "-0", which the library reads as a signed 0 like the one code builds: kept as the
  // negative zero it is, so that no reader takes it for 0.
  const nlohmann::json::parser_callback_t negative_zero = [](int, nlohmann::json::parse_event_t event,
                                                             nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::value && parsed.is_number_integer() &&
        !parsed.is_number_unsigned() && parsed.get<std::int64_t>() == 0)
      parsed = -0.0;
    return true;
  };
  return nlohmann::json::parse(text, negative_zero, /*allow_exceptions=*/false);
}

}  // namespace paneloom::shell

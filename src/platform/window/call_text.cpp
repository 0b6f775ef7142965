#include "platform/window/call_text.h"

namespace paneloom::window {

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
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace paneloom::window

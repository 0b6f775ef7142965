#pragma once
// The one way the shell writes JSON for the page or the harness: a text holding bytes that are not
// UTF-8 (a path from the file system, say) gets U+FFFD for each of them instead of ending the process.
#include <nlohmann/json.hpp>
#include <string>

namespace paneloom::base {

/** Compact JSON text of any nlohmann value (ordered or not); never throws on a string's bytes. */
template <class Json>
std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace paneloom::base

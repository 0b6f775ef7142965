#pragma once
// The scripts the shell runs in the page to push channel messages and window events.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paneloom::window {

/**
 * The text as a JavaScript string literal with its double quotes. Only quotes, backslashes, control
 * characters and the two line separators U+2028/U+2029 are escaped, so any text stays data.
 */
std::string js_string_literal(std::string_view text);

/** Messages for the page, grouped by channel; each message already a string literal of its JSON text. */
struct DeliveryBatch {
  std::vector<std::pair<std::uint64_t, std::vector<std::string>>> channels;
  std::size_t bytes = 0;
};

/** `window.__paneloomDeliver({"<id>":["<json>",…],…})`; the page parses each message itself. */
std::string delivery_script(const DeliveryBatch& batch);

/** `window.__paneloomEvent("<name>",<payload>)`; `payload_json` must be JSON text made by the shell. */
std::string event_script(std::string_view name, std::string_view payload_json);

}  // namespace paneloom::window

#pragma once
// The scripts the shell runs in the page to push channel messages and window events.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paneloom::shell {

/**
 * The text as a JavaScript string literal with its double quotes. Only quotes, backslashes, control
 * characters and the two line separators U+2028/U+2029 are escaped, so any text stays data.
 */
std::string js_string_literal(std::string_view text);

/**
 * A message made of JSON text around an array of byte values, as the page's channels take it:
 * `{"p":"<prefix>","b":"<the bytes in base64>","s":"<suffix>"}`. A third of the size of the array's
 * decimal text, and the page decodes base64 natively.
 */
std::string js_bytes_message(std::string_view prefix, std::span<const std::uint8_t> bytes,
                             std::string_view suffix);

/** Messages for the page, grouped by channel; each message already a string literal of
 * its JSON text or a `js_bytes_message`. */
struct DeliveryBatch {
  std::vector<std::pair<std::uint64_t, std::vector<std::string>>> channels;
  std::size_t bytes = 0;
};

/** `window.__paneloomDeliver({"<id>":["<json>",…],…})`; the page parses each message itself. */
std::string delivery_script(const DeliveryBatch& batch);

/** `window.__paneloomEvent("<name>",<payload>)`; `payload_json` must be JSON text made by the shell. */
std::string event_script(std::string_view name, std::string_view payload_json);

}  // namespace paneloom::shell

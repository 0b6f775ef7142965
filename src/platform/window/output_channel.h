#pragma once
// An ordered one-way channel from the host to the page.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/byte_array_json.h"

namespace paneloom::window {

/** The page names a channel by this prefix followed by its decimal id, as one JSON string. */
inline constexpr std::string_view kChannelPrefix = "__PANELOOM_CHANNEL__:";

class OutputChannel {
 public:
  virtual ~OutputChannel() = default;

  /**
   * Queues one message (JSON text) for the page; callable from any thread, order kept per channel.
   * Blocks while the page has too many unacknowledged bytes on this channel, so a fast producer is
   * slowed to the page's pace. Returns false, promptly, once the page or the channel is gone.
   */
  virtual bool send(std::string message) = 0;

  /**
   * Queues the message whose JSON text is `prefix`, the array of the bytes' values, then `suffix`.
   * A carrier may move the bytes in a denser form that the page reads back as that array; by
   * default the text itself is sent.
   */
  virtual bool send_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                               std::string_view suffix) {
    return send(json_text_with_bytes(prefix, bytes, suffix));
  }

  virtual std::uint64_t id() const = 0;
};

using OutputChannelPtr = std::shared_ptr<OutputChannel>;

}  // namespace paneloom::window

#pragma once
// An ordered one-way channel from the host to the page.
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace paneloom::shell {

/** The page names a channel by this prefix followed by its decimal id, as one JSON string. */
inline constexpr std::string_view kChannelPrefix = "__PANELOOM_CHANNEL__:";

/**
 * A channel id as the page writes it: decimal digits only, all of the text, within 64 bits; no
 * sign, space or other base. Every reader of an id takes it through here, so all agree.
 */
inline std::optional<std::uint64_t> parse_channel_id(std::string_view digits) {
  std::uint64_t id = 0;
  // from_chars takes no sign or space but stops at the first other byte ("12ab"): all must be read.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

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
   * Queues the message whose JSON text is `prefix`, the array of the bytes' values, then `suffix`,
   * carried as `js_bytes_message` (page_script.h) says, which the page reads back as that text.
   */
  virtual bool send_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                               std::string_view suffix) = 0;

  virtual std::uint64_t id() const = 0;
};

using OutputChannelPtr = std::shared_ptr<OutputChannel>;

}  // namespace paneloom::shell

#pragma once
// Flow control of the host-to-page channels, any shell's: senders on any thread queue messages, the
// main loop takes them out in batches for the page, and the page's acknowledgements open the window
// again. Bytes in flight (queued plus delivered but not acknowledged) are bounded per channel.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "shell/output_channel.h"
#include "shell/page_script.h"

namespace paneloom::shell {

// A channel's window is what the page handles in `drain_time`, so output still on its way when a
// shell stops (Ctrl+C) is drawn that soon; it must also cover what the page parses while
// acknowledgements travel back, or the page sits idle between them and output runs slower.
// `window_bytes` bounds it, and with it the memory a channel holds.
struct ChannelLimits {
  std::size_t window_bytes = 2u << 20;   // per channel at most: queued plus unacknowledged
  std::size_t batch_bytes = 256u << 10;  // per batch handed to the page
  std::size_t min_window_bytes = 128u << 10;
  std::chrono::steady_clock::duration drain_time = std::chrono::milliseconds(80);
};

struct ChannelStats {
  std::size_t bytes_in_flight = 0;
  std::size_t window_bytes = 0;
  std::size_t queued_messages = 0;
  std::size_t unacknowledged_messages = 0;
  std::size_t waiting_senders = 0;
  bool closed = false;
};

class ChannelHub {
 public:
  /**
   * `wake` is called from the sending thread, with no lock held, when messages are queued and no
   * flush has been asked for since the last `take_batch` came back empty.
   */
  explicit ChannelHub(std::function<void()> wake, ChannelLimits limits = {});
  ~ChannelHub();
  ChannelHub(const ChannelHub&) = delete;
  ChannelHub& operator=(const ChannelHub&) = delete;

  /** The sending side of the current page's channel under this id, made on first use. */
  OutputChannelPtr channel(std::uint64_t id);

  /**
   * The next batch, at least one message and about `batch_bytes`, channels taken in turn; nullopt
   * when nothing is queued (a later send wakes again). Taken messages count as delivered.
   */
  std::optional<DeliveryBatch> take_batch();

  /** The page has handled the next `count` delivered messages of the channel. */
  void acknowledge(std::uint64_t id, std::size_t count);

  /**
   * The page stopped listening: queued messages are dropped and every send fails from now on. Once
   * the host's channels on it are gone as well, the hub forgets the id.
   */
  void close(std::uint64_t id);

  /** How many channels the hub keeps for the current page. */
  std::size_t size() const;

  /** The page is gone or replaced: every channel closes and ids start afresh for the next page. */
  void close_page();

  ChannelStats stats(std::uint64_t id) const;

  struct State;  // shared with the channels handed out, which may outlive the hub

 private:
  std::shared_ptr<State> state_;
};

}  // namespace paneloom::shell

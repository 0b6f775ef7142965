#pragma once
// Carries channel batches and window events into the page through a web view's scripts. The flow
// control itself is ChannelHub's; this only moves its batches onto the main thread and into the page.
#include <cstdint>
#include <string_view>

#include "shell/channel_hub.h"
#include "shell/web_host.h"

namespace paneloom::shell {

class PageChannels {
 public:
  /** A few deliveries in flight keep the page busy without queueing scripts in the web process. */
  static constexpr int kMaxCallsInFlight = 4;

  /** Lives as long as `page`, until the process ends: senders' wake-ups refer to it. */
  explicit PageChannels(ScriptHost& page);
  PageChannels(const PageChannels&) = delete;
  PageChannels& operator=(const PageChannels&) = delete;

  ChannelHub& hub() { return hub_; }

  /** The page is gone or a new one was committed: every channel of the old one closes. */
  void page_replaced();

  /** Runs `window.__paneloomEvent(name, payload)` in the page (main thread). */
  void emit_event(std::string_view name, std::string_view payload_json);

 private:
  void flush();

  ScriptHost& page_;
  ChannelHub hub_;
  int calls_in_flight_ = 0;       // main thread only
  std::uint64_t generation_ = 0;  // main thread only; bumped per page
};

}  // namespace paneloom::shell

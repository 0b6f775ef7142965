#pragma once
// Carries channel batches and window events into the page (GTK side). The flow control itself is
// ChannelHub's; this only moves its batches onto the main loop and into the web view.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string_view>

#include "shell/channel_hub.h"

namespace paneloom::platform::window {

class PageChannels {
 public:
  /** Lives as long as the view, until the process ends: senders' wake-ups refer to it. */
  explicit PageChannels(WebKitWebView* view);
  PageChannels(const PageChannels&) = delete;
  PageChannels& operator=(const PageChannels&) = delete;

  shell::ChannelHub& hub() { return hub_; }

  /** The page is gone or a new one was committed: every channel of the old one closes. */
  void page_replaced();

  /** Runs `window.__paneloomEvent(name, payload)` in the page (main thread). */
  void emit_event(std::string_view name, std::string_view payload_json);

 private:
  static constexpr int kMaxCallsInFlight = 4;

  static gboolean flush_on_main_loop(gpointer self);
  static void on_evaluated(GObject* view, GAsyncResult* result, gpointer call);
  void flush();

  WebKitWebView* const view_;
  shell::ChannelHub hub_;
  int calls_in_flight_ = 0;       // main thread only
  std::uint64_t generation_ = 0;  // main thread only; bumped per page
};

}  // namespace paneloom::platform::window

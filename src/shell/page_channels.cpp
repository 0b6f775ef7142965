#include "shell/page_channels.h"

#include <string>
#include <vector>

namespace paneloom::shell {

PageChannels::PageChannels(ScriptHost& page)
    : page_(page),
      // Called on sending threads: only hands a flush to the main thread.
      hub_([this] { page_.post_task([this] { flush(); }); }) {}

void PageChannels::page_replaced() {
  ++generation_;
  // The old page's deliveries may never be answered (its process is gone): they no longer hold up
  // the new page's, and the hub, which may still count on their flush, is flushed now.
  calls_in_flight_ = 0;
  hub_.close_page();
  flush();
}

void PageChannels::emit_event(std::string_view name, std::string_view payload_json) {
  page_.run_script(event_script(name, payload_json));
}

void PageChannels::flush() {
  while (calls_in_flight_ < kMaxCallsInFlight) {
    auto batch = hub_.take_batch();
    if (!batch) return;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, messages] : batch->channels) ids.push_back(id);
    ++calls_in_flight_;
    page_.run_script(delivery_script(*batch),
                     [this, generation = generation_, ids = std::move(ids)](bool ran) {
                       if (generation != generation_) return;  // counted out with its page
                       // The page could not take the batch (no bridge, or it threw): its messages
                       // will never be acknowledged, so those channels close and their senders stop
                       // instead of waiting for ever.
                       if (!ran)
                         for (const std::uint64_t id : ids) hub_.close(id);
                       --calls_in_flight_;
                       flush();
                     });
  }
}

}  // namespace paneloom::shell

#include "platform/window/gtk_page_channels.h"

#include <memory>
#include <string>
#include <vector>

namespace paneloom::platform::window {

namespace {

struct EvaluateCall {
  PageChannels* channels;
  std::uint64_t generation;
  std::vector<std::uint64_t> ids;
};

}  // namespace

PageChannels::PageChannels(WebKitWebView* view)
    : view_(view),
      // Called on sending threads: only hands a flush to the main loop.
      hub_([this] {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, flush_on_main_loop, this, nullptr);
      }) {}

void PageChannels::page_replaced() {
  ++generation_;
  hub_.close_page();
}

void PageChannels::emit_event(std::string_view name, std::string_view payload_json) {
  const std::string script = shell::event_script(name, payload_json);
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

gboolean PageChannels::flush_on_main_loop(gpointer self) {
  static_cast<PageChannels*>(self)->flush();
  return G_SOURCE_REMOVE;
}

void PageChannels::flush() {
  // A few evaluations in flight keep the page busy without queueing scripts in the web process.
  while (calls_in_flight_ < kMaxCallsInFlight) {
    auto batch = hub_.take_batch();
    if (!batch) return;
    auto call = std::make_unique<EvaluateCall>(EvaluateCall{this, generation_, {}});
    for (const auto& [id, messages] : batch->channels) call->ids.push_back(id);
    const std::string script = shell::delivery_script(*batch);
    ++calls_in_flight_;
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, &PageChannels::on_evaluated, call.release());
  }
}

void PageChannels::on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<EvaluateCall> call(static_cast<EvaluateCall*>(data));
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  PageChannels& self = *call->channels;
  if (error != nullptr) {
    // The page could not take the batch (no bridge, or it threw): its messages will never be
    // acknowledged, so those channels close and their senders stop instead of waiting for ever.
    if (call->generation == self.generation_)
      for (const std::uint64_t id : call->ids) self.hub_.close(id);
    g_error_free(error);
  }
  --self.calls_in_flight_;
  self.flush();
}

}  // namespace paneloom::platform::window

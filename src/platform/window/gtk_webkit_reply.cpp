#include "platform/window/gtk_webkit_reply.h"

#include <nlohmann/json.hpp>

#include "platform/window/gtk_gobject_ptr.h"

namespace paneloom::platform::window {

namespace {

// Holds the WebKit objects of one call; created, used and released on the main thread only.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* call_reply, JSCContext* script_context)
      : reply(webkit_script_message_reply_ref(call_reply)),
        context(GObjectPtr<JSCContext>::share(script_context)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  WebKitScriptMessageReply* const reply;
  const GObjectPtr<JSCContext> context;
};

struct Delivery {
  std::unique_ptr<PendingReply> pending;
  shell::Answer answer;
};

gboolean deliver_on_main_loop(gpointer data) {
  auto& delivery = *static_cast<Delivery*>(data);
  PendingReply& pending = *delivery.pending;
  if (delivery.answer.ok) {
    // The page parses the JSON text itself, so the value never depends on the script context's types.
    auto value = GObjectPtr<JSCValue>::adopt(
        jsc_value_new_string(pending.context.get(), delivery.answer.json.c_str()));
    webkit_script_message_reply_return_value(pending.reply, value.get());
  } else {
    const auto parsed = nlohmann::json::parse(delivery.answer.json, nullptr, false);
    const std::string text = parsed.is_string() ? parsed.get<std::string>() : delivery.answer.json;
    webkit_script_message_reply_return_error_message(pending.reply, text.c_str());
  }
  return G_SOURCE_REMOVE;
}

void free_delivery(gpointer data) { std::unique_ptr<Delivery>(static_cast<Delivery*>(data)); }

}  // namespace

std::shared_ptr<shell::AnswerOnce> make_webkit_answer(WebKitScriptMessageReply* reply, JSCValue* value) {
  // AnswerOnce calls this exactly once, from whichever thread answers; the WebKit objects travel
  // inside the delivery to the main loop and are released there.
  auto pending = std::make_shared<std::unique_ptr<PendingReply>>(
      std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));
  return std::make_shared<shell::AnswerOnce>([pending](shell::Answer answer) {
    auto delivery = std::make_unique<Delivery>(Delivery{std::move(*pending), std::move(answer)});
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &deliver_on_main_loop, delivery.release(),
                               &free_delivery);
  });
}

}  // namespace paneloom::platform::window

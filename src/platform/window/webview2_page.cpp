#include "platform/window/webview2_page.h"

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "shell/file_server.h"

namespace paneloom::platform::window {

namespace {

using nlohmann::json;

// The path of an address of the origin, without its query or fragment.
std::string_view request_path(std::string_view address) {
  address.remove_prefix(kWebView2Origin.size());
  return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

std::string webview2_page_address(std::string_view content) {
  return std::string(kWebView2Origin).append("/").append(content);
}

bool is_webview2_page(std::string_view address) {
  if (!address.starts_with(kWebView2Origin)) return false;
  const std::string_view rest = address.substr(kWebView2Origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool replaces_the_page(bool error_page, std::string_view source) {
  return !error_page && is_webview2_page(source);
}

shell::WebResponse serve_web_request(std::span<const shell::EmbeddedFile> table, std::string_view address) {
  if (!is_webview2_page(address))
    return shell::WebResponse{404, "Not Found", "text/plain; charset=utf-8", "no such host"};
  auto served = shell::serve_request(table, request_path(address));
  if (!served) return shell::WebResponse{404, "Not Found", "text/plain; charset=utf-8", served.error()};
  auto file = std::move(served).value();
  return shell::WebResponse{200, "OK", std::move(file.content_type), std::move(file.bytes)};
}

std::string bridge_script() {
  // Each call waits for the answer with its id; the page parses a value's JSON text itself, and an
  // error's text becomes the message of the Error its promise rejects with, as with WebKitGTK.
  return R"js((() => {
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const pending = new Map();
  let next = 1;
  webview.addEventListener("message", (event) => {
    let reply;
    try {
      reply = JSON.parse(event.data);
    } catch {
      return;
    }
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(new Error(reply.error));
  });
  const post = (text) =>
    new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject });
      webview.postMessage(JSON.stringify({ id, call: String(text) }));
    });
  Object.defineProperty(window, "__paneloomPost", { value: post });
})();)js";
}

std::string script_reporting_outcome(std::string_view script) {
  // On lines of their own, so that a line comment ending the script cannot swallow what follows.
  std::string wrapped = "(() => {\ntry {\n";
  wrapped.append(script);
  wrapped.append("\n;} catch {\nreturn false;\n}\nreturn true;\n})()");
  return wrapped;
}

bool script_outcome_ran(std::string_view result_json) { return result_json == "true"; }

WebHostBridge::WebHostBridge(shell::WebHost& host, CallHandler handler)
    : host_(host), handler_(std::move(handler)) {
  host_.add_startup_script(bridge_script());
}

void WebHostBridge::receive(const std::string& message) {
  const json call = json::parse(message, nullptr, false);
  if (!call.is_object()) return;
  const auto id = call.find("id");
  const auto text = call.find("call");
  if (id == call.end() || !id->is_number_unsigned() || text == call.end() || !text->is_string()) return;
  const std::uint64_t call_id = id->get<std::uint64_t>();
  const std::uint64_t generation = generation_;
  // Answered on any thread; the reply reaches the page from the main thread, to the same document.
  auto answer = std::make_shared<shell::AnswerOnce>([this, call_id, generation](shell::Answer answered) {
    json reply{{"id", call_id}, {"ok", answered.ok}};
    if (answered.ok) {
      reply["value"] = std::move(answered.json);
    } else {
      const json error = json::parse(answered.json, nullptr, false);
      reply["error"] = error.is_string() ? error.get<std::string>() : answered.json;
    }
    host_.post_task([this, generation, text = base::json_text(reply)] {
      if (generation == generation_) host_.post_message(text);
    });
  });
  handler_(text->get<std::string>(), std::move(answer));
}

}  // namespace paneloom::platform::window

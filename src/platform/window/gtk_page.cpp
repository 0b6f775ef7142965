#include "platform/window/gtk_page.h"

namespace paneloom::platform::window {

namespace {

std::string origin_prefix() {
  std::string prefix(kGtkPageScheme);
  prefix.append("://").append(kGtkPageHost).append("/");
  return prefix;
}

}  // namespace

std::string gtk_page_address(std::string_view content) { return origin_prefix().append(content); }

bool is_gtk_page(std::string_view address) { return address.starts_with(origin_prefix()); }

// Only the exact text "about:blank" is allowed besides the own pages.
bool gtk_page_may_navigate(std::string_view target) { return is_gtk_page(target) || target == "about:blank"; }

Result<shell::ServedFile> serve_gtk_request(std::span<const shell::EmbeddedFile> table,
                                            std::string_view address, std::string_view path) {
  // The path is looked up only after the address has passed the origin check.
  if (!is_gtk_page(address)) return Err{"no such host"};
  return shell::serve_request(table, path);
}

std::optional<std::string> gtk_call_refusal(const char* page, bool is_text) {
  // The view never leaves our pages, but a call is checked anyway.
  if (page == nullptr || !is_gtk_page(page))
    return "calls are accepted only from the application's own pages";
  if (!is_text) return "invalid call: expected JSON text";
  return std::nullopt;
}

// The handler is captured in a closure, and defineProperty with only a value makes __paneloomPost
// non-writable and non-configurable.
std::string gtk_posting_script() {
  std::string script = "(() => {const handler = window.webkit.messageHandlers.";
  script.append(kGtkMessageHandler);
  script.append(
      ";Object.defineProperty(window, '__paneloomPost', {value: (text) => handler.postMessage(text)});})();");
  return script;
}

bool gtk_automation_requested(bool opted_in, const char* inspector_server) {
  // An empty inspector setting counts as unset.
  return opted_in && inspector_server != nullptr && *inspector_server != '\0';
}

}  // namespace paneloom::platform::window

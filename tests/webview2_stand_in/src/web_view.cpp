/*
 * Implements one view bound to an engine link by its id. The constructor routes the engine's
 * events for that id to on_event. Calls become JSON ops sent through send, which stamps the view
 * id, and calls that need an answer go through link_->request with a completion. Engine events
 * become COM events raised through the EventLists. For navigation starts, resource requests and
 * new windows, the handlers' decision goes back to the engine with the event's token. After close,
 * most calls fail with ERROR_INVALID_STATE and incoming events are ignored.
 */
#include "web_view.h"

#include <map>

#include "event_args.h"
#include "text.h"
#include "wildcard.h"

namespace paneloom::webview2_stand_in {

namespace {

// Calls on a closed view, as WebView2 answers them.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// The browser's names of request types, as WebView2's resource contexts.
COREWEBVIEW2_WEB_RESOURCE_CONTEXT resource_context(const std::string& type) {
  // Built once. Any type not listed here, such as "ping", maps to OTHER.
  static const std::map<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT> contexts{
      {"document", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
      {"stylesheet", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET},
      {"image", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
      {"media", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA},
      {"font", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT},
      {"script", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
      {"xhr", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST},
      {"fetch", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      {"texttrack", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK},
      {"eventsource", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE},
      {"websocket", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET},
      {"manifest", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST},
  };
  const auto found = contexts.find(type);
  return found == contexts.end() ? COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER : found->second;
}

std::string text_of(const json& event, const char* key) {
  const auto found = event.find(key);
  // A missing key or a non-string value gives an empty string.
  return found != event.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag_of(const json& event, const char* key) {
  const auto found = event.find(key);
  // Only a real JSON true counts. A string "true" or a missing key gives false.
  return found != event.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

WebView::WebView(std::shared_ptr<EngineLink> link, std::int64_t id)
    : ComObject("WebView", {&IID_ICoreWebView2}),
      link_(std::move(link)),
      id_(id),
      settings_(adopt(new Settings)) {
  // The lambda holds a raw this. close unroutes it before drop lets the view go.
  link_->route_events(id_, [this](const json& event) { on_event(event); });
}

void WebView::send(json message) {
  // Any "view" already in the message is overwritten with this view's id.
  message["view"] = id_;
  link_->send(message);
}

void WebView::close() {
  if (closed_) return;
  // Set first, so a second close or a late event does nothing. The engine is told before routing
  // stops, and the handlers are released.
  closed_ = true;
  send({{"op", "close"}});
  link_->route_events(id_, nullptr);
  navigation_starting_.clear();
  content_loading_.clear();
  web_message_.clear();
  new_window_.clear();
  process_failed_.clear();
  web_resource_.clear();
}

void WebView::drop() {
  close();
  // close runs before the settings and link are released, because it still needs link_.
  settings_.Reset();
  link_.reset();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  if (settings == nullptr) return E_POINTER;
  if (closed_) return kClosed;
  *settings = settings_.Get();
  // The caller gets its own reference and must release it.
  settings_->AddRef();
  return S_OK;
}

// Gives the URL of the latest content_loading event, or "" before any. It answers even after
// close.
HRESULT WebView::get_Source(LPWSTR* uri) { return give_text(source_, uri); }

HRESULT WebView::Navigate(LPCWSTR uri) {
  if (uri == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  send({{"op", "navigate"}, {"url", utf8(uri)}});
  return S_OK;
}

HRESULT WebView::Reload() {
  if (closed_) return kClosed;
  send({{"op", "reload"}});
  return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (javaScript == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  // Script ids are successive values of a counter, written in decimal.
  const std::string script = std::to_string(next_script_++);
  const ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> completed(handler);
  // Keeps the view alive until the engine's reply runs the completion.
  const ComPtr<WebView> self(this);
  link_->request({{"op", "add_script"}, {"view", id_}, {"script", script}, {"source", utf8(javaScript)}},
                 [self, script, completed](const json& reply) {
                   // A reply marked "lost" or "error" completes with E_FAIL and a null id.
                   const bool added = !reply.contains("lost") && !reply.contains("error");
                   if (completed) {
                     const std::wstring id = utf16(script);
                     completed->Invoke(added ? S_OK : E_FAIL, added ? id.c_str() : nullptr);
                   }
                   // Only documents made from now on run it: the completion has run.
                   if (added && !self->closed_) self->send({{"op", "arm_script"}, {"script", script}});
                 });
  return S_OK;
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  if (id == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  // No reply is awaited, so an unknown id still returns S_OK.
  send({{"op", "remove_script"}, {"script", utf8(id)}});
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (javaScript == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  const ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> completed(handler);
  link_->request({{"op", "execute"}, {"view", id_}, {"source", utf8(javaScript)}},
                 [completed](const json& reply) {
                   if (!completed) return;
                   // A script that throws still completes with S_OK and "null", as WebView2 documents; only a
                   // page that is gone fails the call.
                   if (reply.contains("lost") || reply.contains("error")) {
                     completed->Invoke(E_FAIL, nullptr);
                     return;
                   }
                   // A reply without a string "result" completes with an empty text.
                   const std::wstring result = utf16(text_of(reply, "result"));
                   completed->Invoke(S_OK, result.c_str());
                 });
  return S_OK;
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  if (text == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  // The text is wrapped as a JSON string, so hi is sent as "\"hi\"".
  send({{"op", "post"}, {"json", json(utf8(text)).dump()}});
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR json_text) {
  if (json_text == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  const json message = json::parse(utf8(json_text), nullptr, false);
  // Invalid JSON is rejected before anything is sent. Valid JSON is re-serialised, so its spacing
  // may change.
  if (message.is_discarded()) return E_INVALIDARG;
  send({{"op", "post"}, {"json", message.dump()}});
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (uri == nullptr) return E_INVALIDARG;
  if (closed_) return kClosed;
  // Duplicates are kept. Adding "*" twice and removing it once leaves one filter.
  filters_.push_back({utf8(uri), context});
  return S_OK;
}

// Erases only the first filter that matches on both URI and context. This works even after close.
HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (uri == nullptr) return E_INVALIDARG;
  const std::string text = utf8(uri);
  for (auto filter = filters_.begin(); filter != filters_.end(); ++filter) {
    if (filter->uri == text && filter->context == context) {
      filters_.erase(filter);
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);  // a filter that was never added
}

// ALL matches any context. The first filter whose context and wildcard both match decides.
bool WebView::filtered(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const Filter& filter : filters_)
    if ((filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context) &&
        matches_wildcard(filter.uri, uri))
      return true;
  return false;
}

void WebView::on_event(const json& event) {
  // Events that arrive after close are dropped. Unknown kinds are dropped too.
  if (closed_) return;
  const std::string kind = text_of(event, "event");
  if (kind == "navigation_starting") {
    navigation_starting(event);
  } else if (kind == "request") {
    resource_requested(event);
  } else if (kind == "new_window") {
    new_window(event);
  } else if (kind == "message") {
    // With IsWebMessageEnabled off, messages from the page are discarded.
    if (!settings_->flag("IsWebMessageEnabled")) return;
    const auto args = adopt(new WebMessageArgs(text_of(event, "source"), text_of(event, "json")));
    web_message_.raise(static_cast<ICoreWebView2*>(this), args.Get());
  } else if (kind == "content_loading") {
    // Source is updated before handlers run, so they read the new URL.
    source_ = text_of(event, "url");
    const auto args =
        adopt(new ContentLoadingArgs(flag_of(event, "error_page"), event.value("navigation", 0ULL)));
    content_loading_.raise(static_cast<ICoreWebView2*>(this), args.Get());
  } else if (kind == "render_process_exited") {
    failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  } else if (kind == "browser_process_exited" || kind == "engine_lost") {
    if (browser_gone_) return;
    browser_gone_ = true;
    failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  }
}

void WebView::navigation_starting(const json& event) {
  const auto args =
      adopt(new NavigationStartingArgs(text_of(event, "url"), flag_of(event, "user_initiated"),
                                       flag_of(event, "redirected"), event.value("navigation", 0ULL)));
  navigation_starting_.raise(static_cast<ICoreWebView2*>(this), args.Get());
  // Sent after every handler has run, so the last Cancel put wins. A missing token is sent as 0.
  send({{"op", "navigation_decided"}, {"token", event.value("token", 0)}, {"cancel", args->cancelled()}});
}

void WebView::resource_requested(const json& event) {
  const std::string uri = text_of(event, "url");
  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = resource_context(text_of(event, "type"));
  json answer{{"op", "request_answered"}, {"token", event.value("token", 0)}, {"action", "network"}};
  // Handlers are raised only when a filter matches and at least one handler is added. Otherwise
  // the request goes to the network.
  if (filtered(uri, context) && !web_resource_.empty()) {
    const auto request = adopt(new WebResourceRequest(uri, text_of(event, "method")));
    const auto args = adopt(new WebResourceRequestedArgs(request, context));
    web_resource_.raise(static_cast<ICoreWebView2*>(this), args.Get());
    if (const WebResourceResponse* response = args->response()) {
      // update merges status, reason, headers and body into the answer. action is then switched to
      // fulfill.
      answer.update(response->fulfilment());
      answer["action"] = "fulfill";
    }
  }
  send(std::move(answer));
}

void WebView::new_window(const json& event) {
  const auto args = adopt(new NewWindowArgs(text_of(event, "url"), flag_of(event, "user_initiated")));
  new_window_.raise(static_cast<ICoreWebView2*>(this), args.Get());
  // The engine gets the final Handled value with the event's token.
  send({{"op", "new_window_decided"}, {"token", event.value("token", 0)}, {"handled", args->handled()}});
}

void WebView::failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  // The failure is recorded before handlers run, so it is kept even when none is added.
  record({{"kind", "process_failed_raised"}, {"failure", static_cast<int>(kind)}});
  const auto args = adopt(new ProcessFailedArgs(kind));
  process_failed_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

}  // namespace paneloom::webview2_stand_in

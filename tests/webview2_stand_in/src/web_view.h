/*
 * Declares the COM object that stands in for a WebView2 page, bound to one engine page through a
 * shared EngineLink and that page's id. Requests such as Navigate, ExecuteScript and
 * PostWebMessage are implemented as overrides, and send takes the json message built for the
 * engine. Engine events enter through on_event and are divided among private handlers, each tied
 * to one of the EventLists that keep the registered handlers. Filters from
 * AddWebResourceRequestedFilter are stored in filters_, and filtered tests a uri and context
 * against them.
 */
#pragma once
// The view: what the program asks of the page goes to the engine; what the page does comes back as
// events, raised on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com_object.h"
#include "engine_link.h"
#include "event_list.h"
#include "settings.h"

namespace paneloom::webview2_stand_in {

using Microsoft::WRL::ComPtr;

// An event's add_ and remove_, kept in `list`.
#define STAND_IN_EVENT(Name, Handler, list)                                                        \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    return list.add(handler, token);                                                               \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    return list.remove(token);                                                                     \
  }

class WebView final : public ComObject<ICoreWebView2Unimplemented> {
 public:
  WebView(std::shared_ptr<EngineLink> link, std::int64_t id);

  /** Ends the page (the controller's Close): the engine closes it; later calls fail. */
  void close();
  bool closed() const { return closed_; }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                          ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json_text) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;

  // Each line expands to an add_ and a remove_ override that pass the handler and token straight
  // to the named EventList, so that list's add and remove decide the HRESULT and the token value.
  STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, navigation_starting_)
  STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_)
  STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, web_message_)
  STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window_)
  STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed_)
  STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, web_resource_)

 protected:
  void drop() override;

 private:
  // One AddWebResourceRequestedFilter entry: the wildcard text, kept as a narrow std::string even
  // though the API receives LPCWSTR, together with the resource context it was registered for.
  struct Filter {
    std::string uri;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  };

  void on_event(const json& event);
  void navigation_starting(const json& event);
  void resource_requested(const json& event);
  void new_window(const json& event);
  // Unlike its neighbours, this takes an already chosen failure kind rather than a raw json event.
  void failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  bool filtered(const std::string& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;
  // Taking json by value lets callers move a freshly built message in without copying it.
  void send(json message);

  std::shared_ptr<EngineLink> link_;
  std::int64_t id_;
  // ComPtr holds a COM reference to the settings object for as long as the view exists.
  ComPtr<Settings> settings_;
  // The page source starts as "about:blank" and keeps that value until it is changed.
  std::string source_ = "about:blank";
  std::vector<Filter> filters_;
  std::int64_t next_script_ = 1;
  // Both flags start false, so a newly built view counts as open with a live browser.
  bool closed_ = false;
  bool browser_gone_ = false;

  // One handler list per STAND_IN_EVENT line above, and each name must match the third macro
  // argument there.
  EventList<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  EventList<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  EventList<ICoreWebView2WebMessageReceivedEventHandler> web_message_;
  EventList<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
  EventList<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  EventList<ICoreWebView2WebResourceRequestedEventHandler> web_resource_;
};

#undef STAND_IN_EVENT

}  // namespace paneloom::webview2_stand_in

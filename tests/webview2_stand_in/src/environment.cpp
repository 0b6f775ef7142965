#include "environment.h"

#include "com_object.h"
#include "controller.h"
#include "event_args.h"
#include "loader.h"
#include "text.h"

namespace paneloom::webview2_stand_in {

Environment::Environment(std::shared_ptr<EngineLink> link)
    : ComObject("Environment", {&IID_ICoreWebView2Environment}), link_(std::move(link)) {}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  if (parent == nullptr || !IsWindow(parent)) return E_INVALIDARG;
  // Holds a reference so the handler outlives this call until the engine's reply arrives.
  const ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> completed(handler);
  // Captured separately because the environment may be released, and its link reset, before the
  // reply comes.
  const auto link = link_;
  link_->request({{"op", "create_view"}}, [completed, parent, link](const json& reply) {
    const auto view = reply.find("view");
    // A reply without an integer view, such as {"lost": true}, completes the creation with E_FAIL.
    if (view == reply.end() || !view->is_number_integer()) {
      completed->Invoke(E_FAIL, nullptr);
      return;
    }
    const auto made = adopt(new WebView(link, view->get<std::int64_t>()));
    const auto controller = adopt(new Controller(parent, made, link, view->get<std::int64_t>()));
    // Unless the handler takes a reference during Invoke, the controller is retired when this
    // scope ends.
    completed->Invoke(S_OK, controller.Get());
  });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  if (response == nullptr) return E_POINTER;
  *response = new WebResourceResponse(content, status, utf8(reason), utf8(headers));
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) { return give_text(kBrowserVersion, version); }

void Environment::drop() {
  // retire, which lowers the live count, runs only after drop, so one is taken off to leave this
  // environment out of the count.
  record({{"kind", "environment_released"}, {"live_objects", live_objects() - 1}});
  link_.reset();
}

}  // namespace paneloom::webview2_stand_in

#pragma once
// The environment: one browser context of the engine's, the views made in it, and the responses the
// program answers requests with.
#include "com_object.h"
#include "engine_link.h"

namespace paneloom::webview2_stand_in {

class Environment final : public ComObject<ICoreWebView2EnvironmentUnimplemented> {
 public:
  explicit Environment(std::shared_ptr<EngineLink> link);

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;

 protected:
  void drop() override;

 private:
  std::shared_ptr<EngineLink> link_;
};

}  // namespace paneloom::webview2_stand_in

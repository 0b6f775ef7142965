#pragma once
// The controller: the view's place in the program's window (bounds, visibility, focus, colour),
// each recorded for the journeys; the bounds size the page's viewport.
#include "web_view.h"

namespace paneloom::webview2_stand_in {

class Controller final : public ComObject<ICoreWebView2Controller2Unimplemented> {
 public:
  Controller(HWND parent, ComPtr<WebView> view, std::shared_ptr<EngineLink> link, std::int64_t id);

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;
  HRESULT STDMETHODCALLTYPE Close() override;

 protected:
  void drop() override;

 private:
  void send(json message);

  HWND parent_;
  ComPtr<WebView> view_;
  std::shared_ptr<EngineLink> link_;
  std::int64_t id_;
  // Stays all zero until put_Bounds.
  RECT bounds_{};
  bool visible_ = true;
  bool closed_ = false;
  // Opaque white, with alpha 255.
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
};

}  // namespace paneloom::webview2_stand_in

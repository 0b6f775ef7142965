#include "controller.h"

namespace paneloom::webview2_stand_in {

namespace {

// Returned by every call that needs a live view once that view is missing or closed.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

const char* focus_reason(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  switch (reason) {
    case COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC:
      return "programmatic";
    case COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT:
      return "next";
    case COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS:
      return "previous";
  }
  // Values outside the three listed reasons are recorded as "unknown".
  return "unknown";
}

}  // namespace

Controller::Controller(HWND parent, ComPtr<WebView> view, std::shared_ptr<EngineLink> link, std::int64_t id)
    : ComObject("Controller", {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2}),
      parent_(parent),
      view_(std::move(view)),
      link_(std::move(link)),
      id_(id) {}

void Controller::send(json message) {
  // The engine serves many views over one link, and this field says which one a message is for.
  message["view"] = id_;
  link_->send(message);
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** view) {
  if (view == nullptr) return E_POINTER;
  if (!view_ || view_->closed()) return kClosed;
  *view = view_.Get();
  view_->AddRef();
  return S_OK;
}

HRESULT Controller::get_IsVisible(BOOL* visible) {
  if (visible == nullptr) return E_POINTER;
  *visible = visible_ ? TRUE : FALSE;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  if (!view_ || view_->closed()) return kClosed;
  visible_ = visible != FALSE;
  send({{"op", "visible"}, {"visible", visible_}});
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  if (bounds == nullptr) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  if (!view_ || view_->closed()) return kClosed;
  bounds_ = bounds;
  // The engine gets a size, not a right and bottom edge. For example, {10, 20, 810, 620} becomes
  // left 10, top 20, width 800, height 600.
  send({{"op", "bounds"},
        {"left", bounds.left},
        {"top", bounds.top},
        {"width", bounds.right - bounds.left},
        {"height", bounds.bottom - bounds.top}});
  return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = parent_;
  return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parent) {
  // Unlike the other setters, this one works after close and is only recorded, not sent to the
  // engine.
  parent_ = parent;
  record({{"kind", "parent_window"}});
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  if (!view_ || view_->closed()) return kClosed;
  record({{"kind", "parent_moved"}});
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (!view_ || view_->closed()) return kClosed;
  record({{"kind", "move_focus"}, {"reason", focus_reason(reason)}});
  send({{"op", "focus"}});
  return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) {
  if (color == nullptr) return E_POINTER;
  *color = background_;
  return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  // WebView2 takes only opaque or fully transparent colours.
  if (color.A != 0 && color.A != 255) return E_INVALIDARG;
  // Only a colour that passed the alpha check is stored. An alpha of 128 leaves both the stored
  // colour and the record untouched.
  background_ = color;
  record({{"kind", "background"}, {"r", color.R}, {"g", color.G}, {"b", color.B}, {"a", color.A}});
  return S_OK;
}

HRESULT Controller::Close() {
  // A second Close returns success without closing the view or recording again.
  if (closed_) return S_OK;
  closed_ = true;
  if (view_) view_->close();
  record({{"kind", "controller_closed"}});
  return S_OK;
}

void Controller::drop() {
  // The view is closed even when the program released the controller without calling Close.
  Close();
  view_.Reset();
  link_.reset();
}

}  // namespace paneloom::webview2_stand_in

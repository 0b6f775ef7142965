/*
 * Subclasses a top-level window and turns its activation, focus and size messages into
 * WindowFocusEvents. For each event, focus_goes_to_view decides with ViewFocusState whether the
 * callback moves the focus into the view. The subclass is removed by the destructor or, when the
 * window is destroyed first, on WM_NCDESTROY; that path clears watching_, so the destructor does
 * not remove it a second time.
 */
#include "platform/window/win32_view_focus.h"

#include <commctrl.h>

namespace paneloom::platform::window {

namespace {

// Ours among the window's subclasses.
constexpr UINT_PTR kSubclass = 0x50464f43;

}  // namespace

std::unique_ptr<Win32ViewFocus> Win32ViewFocus::watch(HWND window, std::function<void()> move_focus) {
  std::unique_ptr<Win32ViewFocus> self(new Win32ViewFocus(window, std::move(move_focus)));
  // If SetWindowSubclass fails, watching_ stays false and the object watches nothing, though
  // view_shown still works.
  self->watching_ = SetWindowSubclass(window, &Win32ViewFocus::procedure, kSubclass,
                                      reinterpret_cast<DWORD_PTR>(self.get())) != FALSE;
  return self;
}

Win32ViewFocus::~Win32ViewFocus() {
  if (watching_) RemoveWindowSubclass(window_, &Win32ViewFocus::procedure, kSubclass);
}

void Win32ViewFocus::changed(WindowFocusEvent event, bool minimized) {
  // Whether the window is the active one is read at each event rather than remembered.
  if (focus_goes_to_view(state_, event, minimized, GetActiveWindow() == window_)) move_focus_();
}

LRESULT CALLBACK Win32ViewFocus::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                           DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32ViewFocus*>(data);
  if (message == WM_NCDESTROY) {
    self->watching_ = false;
    RemoveWindowSubclass(hwnd, &Win32ViewFocus::procedure, id);
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  // The window's own handling first (the system gives the focus to the window itself); then the
  // view takes it.
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_ACTIVATE:
      self->changed(
          LOWORD(wparam) == WA_INACTIVE ? WindowFocusEvent::deactivated : WindowFocusEvent::activated,
          HIWORD(wparam) != 0);
      break;
    case WM_SETFOCUS:
      self->changed(WindowFocusEvent::got_focus, IsIconic(hwnd) != FALSE);
      break;
    case WM_SIZE:
      // Only SIZE_MINIMIZED counts as minimised here, so a restore or a maximise reports the
      // window as shown.
      self->changed(WindowFocusEvent::resized, wparam == SIZE_MINIMIZED);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace paneloom::platform::window

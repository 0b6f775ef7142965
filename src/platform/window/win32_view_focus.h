#pragma once
// Keeps the keyboard focus in a web view while its top-level window could be typed into: the
// window's activation, focus and restoring from minimised (see view_focus.h) move it into the view.
// The window's own procedure stays as it is; this watches through a subclass of it. Main thread.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/window/view_focus.h"

namespace paneloom::platform::window {

class Win32ViewFocus {
 public:
  /** Watches `window` until this ends or the window does; `move_focus` puts the focus in the view. */
  static std::unique_ptr<Win32ViewFocus> watch(HWND window, std::function<void()> move_focus);
  ~Win32ViewFocus();
  Win32ViewFocus(const Win32ViewFocus&) = delete;
  Win32ViewFocus& operator=(const Win32ViewFocus&) = delete;

  /** The view is in the window and visible (again, after it was made anew). */
  void view_shown() { changed(WindowFocusEvent::view_shown, IsIconic(window_) != FALSE); }

 private:
  Win32ViewFocus(HWND window, std::function<void()> move_focus)
      : window_(window), move_focus_(std::move(move_focus)) {}
  void changed(WindowFocusEvent event, bool minimized);
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                    DWORD_PTR self);

  const HWND window_;
  const std::function<void()> move_focus_;
  bool watching_ = false;
  ViewFocusState state_;
};

}  // namespace paneloom::platform::window

#pragma once
// Where a point of the frameless main window lies, as the system's WM_NCHITTEST codes: the resize
// border and its corners, the page's drag region (the caption), or the page.
#include <windows.h>

#include <span>

namespace paneloom::platform::window {

/** The resize border at 96 DPI, as the GTK window's: 4 px sides, corners 10 px along each side. */
inline constexpr int kResizeEdge = 4;
inline constexpr int kResizeCorner = 10;

struct FrameState {
  SIZE client{};  // the client area, which is the whole window: it has no frame of its own
  UINT dpi = 96;  // the window's, for the border's size
  bool maximized = false;
  bool resizable = true;
  std::span<const RECT> drag_regions{};  // client coordinates
};

/**
 * HTTOPLEFT … HTBOTTOMRIGHT within the border (none while maximised or not resizable), HTCAPTION in
 * a drag region, HTCLIENT elsewhere in the window, HTNOWHERE outside it. `point` is in client
 * coordinates.
 */
LRESULT frame_hit_test(const FrameState& frame, POINT point);

}  // namespace paneloom::platform::window

#pragma once
// Where a point of the frameless main window lies, as the system's WM_NCHITTEST codes: the resize
// border and its corners, the page's drag region (the caption), or the page.
#include <windows.h>

#include <span>

namespace paneloom::platform::window {

/**
 * At 96 DPI: the resize edge over the page's top (the page reaches the window's top edge), and how
 * far a corner reaches into the page along each of its sides.
 */
inline constexpr int kResizeEdge = 4;
inline constexpr int kResizeCorner = 10;

struct FrameState {
  SIZE client{};   // the page's area
  int border = 0;  // the resize border outside the client area, on its left, right and bottom
  UINT dpi = 96;   // the window's, for the top edge and the corners
  bool maximized = false;
  bool resizable = true;
  std::span<const RECT> drag_regions{};  // client coordinates
};

/**
 * HTTOPLEFT … HTBOTTOMRIGHT on the border and the top edge (none while maximised or not
 * resizable), HTCAPTION in a drag region, HTCLIENT elsewhere on the page, HTNOWHERE outside the
 * window. `point` is in client coordinates: the left border's are negative.
 */
LRESULT frame_hit_test(const FrameState& frame, POINT point);

}  // namespace paneloom::platform::window

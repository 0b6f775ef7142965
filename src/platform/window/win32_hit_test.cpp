/*
 * Classifies a point of the frameless window, given in client coordinates, as a WM_NCHITTEST code.
 * Points outside the client area and its side and bottom borders are rejected first. A resizable
 * window that is not maximised then checks its corners and edges. Drag regions come next, and
 * everything else is the page.
 */
#include "platform/window/win32_hit_test.h"

namespace paneloom::platform::window {

LRESULT frame_hit_test(const FrameState& frame, POINT point) {
  const LONG width = frame.client.cx;
  const LONG height = frame.client.cy;
  const bool sizing = frame.resizable && !frame.maximized;
  // A maximised or fixed-size window has no border, so any negative x counts as outside the
  // window.
  const int border = sizing ? frame.border : 0;
  if (point.x < -border || point.y < 0 || point.x >= width + border || point.y >= height + border)
    return HTNOWHERE;

  if (sizing) {
    // The edge and corner sizes scale with the DPI. At 144 DPI, the 4 px edge becomes
    // MulDiv(4,144,96) = 6 and the 10 px corner becomes 15.
    const int edge = MulDiv(kResizeEdge, static_cast<int>(frame.dpi), 96);
    const int corner = MulDiv(kResizeCorner, static_cast<int>(frame.dpi), 96);
    // The top resize edge lies inside the page, from y = 0 down. The other three sides lie in the
    // border outside the client size.
    const bool top = point.y < edge;
    const bool bottom = point.y >= height;
    const bool left = point.x < 0;
    const bool right = point.x >= width;
    // A corner reaches `corner` px into the page along both of its sides, so it is as easy to
    // catch from either.
    const bool near_top = point.y < corner;
    const bool near_bottom = point.y >= height - corner;
    const bool near_left = point.x < corner;
    const bool near_right = point.x >= width - corner;
    if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
    if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
    if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
    if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  // Drag regions are tested after the resize zones, so a region that reaches the top edge still
  // resizes there.
  for (const RECT& region : frame.drag_regions) {
    if (PtInRect(&region, point)) return HTCAPTION;
  }
  return HTCLIENT;
}

}  // namespace paneloom::platform::window

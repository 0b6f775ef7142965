#pragma once
// The frameless main window's client area (its answer to WM_NCCALCSIZE): the page reaches the
// window's top edge, with the resize border outside it on the other sides; a maximised window's
// page is its monitor's work area, less one pixel on each edge that holds an auto-hiding taskbar.
#include <windows.h>

namespace paneloom::platform::window {

/** The monitor edges an auto-hiding taskbar lies on, as bits of (1 << ABE_LEFT) … (1 << ABE_BOTTOM). */
using AutoHideEdges = unsigned;

struct ClientAreaState {
  RECT window{};   // the window's proposed rectangle, in screen coordinates
  int border = 0;  // the resize border outside the page (0 when the window does not resize)
  bool maximized = false;
  RECT work_area{};  // of the monitor the window is on
  AutoHideEdges auto_hide = 0;
};

/** The client area in screen coordinates. */
RECT frameless_client_area(const ClientAreaState& state);

}  // namespace paneloom::platform::window

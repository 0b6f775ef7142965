#include "platform/window/win32_client_area.h"

#include <shellapi.h>

namespace paneloom::platform::window {

RECT frameless_client_area(const ClientAreaState& state) {
  if (!state.maximized) {
    RECT client = state.window;
    client.left += state.border;
    client.right -= state.border;
    client.bottom -= state.border;
    return client;
  }
  // A maximised window reaches past its monitor by its frame, and the frame's size depends on the
  // system's version and scale: the monitor's work area is what the page is to fill.
  RECT client = state.work_area;
  // A window that covers the whole monitor keeps an auto-hiding taskbar from coming up: the
  // pixel left on its edge is where the pointer calls it.
  if (state.auto_hide & (1u << ABE_LEFT)) client.left += 1;
  if (state.auto_hide & (1u << ABE_TOP)) client.top += 1;
  if (state.auto_hide & (1u << ABE_RIGHT)) client.right -= 1;
  if (state.auto_hide & (1u << ABE_BOTTOM)) client.bottom -= 1;
  return client;
}

}  // namespace paneloom::platform::window

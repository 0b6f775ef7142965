/*
 * Decides, for each window event, whether the web view takes the keyboard focus. It records
 * whether the view has been shown and the last minimised state reported.
 */
#include "platform/window/view_focus.h"

namespace paneloom::platform::window {

bool focus_goes_to_view(ViewFocusState& state, WindowFocusEvent event, bool minimized, bool active) {
  // The earlier state is kept so resized can tell a restore (minimised true, then false) from a
  // maximise of a window that was already showing.
  const bool was_minimized = state.minimized;
  state.minimized = minimized;
  switch (event) {
    case WindowFocusEvent::view_shown:
      state.view_shown = true;
      return !minimized;
    case WindowFocusEvent::activated:
    case WindowFocusEvent::got_focus:
      return state.view_shown && !minimized;
    case WindowFocusEvent::resized:
      return state.view_shown && active && was_minimized && !minimized;
    case WindowFocusEvent::deactivated:
      return false;
  }
  return false;
}

}  // namespace paneloom::platform::window

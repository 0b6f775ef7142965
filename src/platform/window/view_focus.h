#pragma once
// When the keyboard focus goes into the web view. The system gives a window's keys to the window
// that holds the focus, and on activation that is the top-level window, which has no use for them:
// the view takes them whenever the window could be typed into.
namespace paneloom::platform::window {

enum class WindowFocusEvent {
  view_shown,   // the web view is in the window and visible: the window takes the focus at start
  activated,    // the window became the active one (a click, Alt+Tab, the taskbar, a closed message box)
  deactivated,  // another window became the active one
  got_focus,    // the window itself got the keyboard focus
  resized,      // the window was minimised, restored or maximised
};

struct ViewFocusState {
  bool view_shown = false;
  bool minimized = false;
};

/**
 * Whether the focus moves into the view after `event`; `minimized` is the window's state the event
 * reports, `active` whether the window is the active one. A minimised window takes no keys, so the
 * view gets the focus when such a window, active, is restored.
 */
bool focus_goes_to_view(ViewFocusState& state, WindowFocusEvent event, bool minimized, bool active);

}  // namespace paneloom::platform::window

/*
 * Checks focus_goes_to_view, which is fed each window focus event together with whether the window
 * is minimised and active. It updates a ViewFocusState and answers whether the keyboard focus
 * should go into the web view after that event. Each story starts from a fresh state and feeds its
 * events in order, so an earlier event such as view_shown decides later answers.
 */
#include "platform/window/view_focus.h"

#include <gtest/gtest.h>

#include <vector>

namespace paneloom::platform::window {
namespace {

using enum WindowFocusEvent;

struct Step {
  WindowFocusEvent event;
  bool minimized;
  bool active;
  // The expected answer of focus_goes_to_view for this step.
  bool moves;  // whether the focus goes into the view after it
};

// The state carries across the steps of one story only; each run starts anew.
void run(const char* story, const std::vector<Step>& steps) {
  ViewFocusState state;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    EXPECT_EQ(focus_goes_to_view(state, step.event, step.minimized, step.active), step.moves)
        << story << ", step " << i;
  }
}

TEST(ViewFocus, the_view_takes_the_keys_whenever_the_window_could_be_typed_into) {
  // Activation and focus before the view is shown move nothing, because there is no view yet;
  // view_shown then moves the focus.
  run("start",
      {{activated, false, true, false}, {got_focus, false, true, false}, {view_shown, false, true, true}});
  run("shown before the window is active",
      {{view_shown, false, false, true}, {activated, false, true, true}});
  run("alt+tab away and back",
      {{view_shown, false, true, true}, {deactivated, false, false, false}, {activated, false, true, true}});
  run("a message box closes: the window gets the focus back",
      {{view_shown, false, true, true}, {got_focus, false, true, true}});
  // No event moves the focus while the window is minimised; the resize that restores it does.
  run("minimised from the taskbar, then restored", {{view_shown, false, true, true},
                                                    {resized, true, true, false},
                                                    {deactivated, true, false, false},
                                                    {activated, true, true, false},
                                                    {got_focus, true, true, false},
                                                    {resized, false, true, true}});
  // Restored while inactive, the window waits for its activation before the focus moves.
  run("restored while another window is active", {{view_shown, false, true, true},
                                                  {resized, true, false, false},
                                                  {resized, false, false, false},
                                                  {activated, false, true, true}});
  // A resize that does not follow a minimise moves nothing.
  run("maximised and restored, never minimised",
      {{view_shown, false, true, true}, {resized, false, true, false}, {resized, false, true, false}});
  run("the view is shown in a minimised window",
      {{resized, true, true, false}, {view_shown, true, true, false}, {resized, false, true, true}});
}

}  // namespace
}  // namespace paneloom::platform::window

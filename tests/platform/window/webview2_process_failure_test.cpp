/*
 * Checks handle_process_failure, which maps a process-failure kind number and whether a view made
 * again is still on its way to a FailureResponse and a message. Kind 0 makes the view again, 1
 * reloads the page, and 2 warns. Every other kind, including unknown and negative numbers, is
 * ignored with a message that names the number. Only kind 0 depends on the second argument.
 */
#include "platform/window/webview2_process_failure.h"

#include <gtest/gtest.h>

namespace paneloom::platform::window {
namespace {

TEST(ProcessFailure, only_the_pages_and_the_browsers_process_take_the_page_with_them) {
  const struct {
    // A plain int, so that values outside the known kinds can be passed.
    int kind;
    FailureResponse response;
    const char* what;
  } cases[] = {
      {0, FailureResponse::make_view_again,
       "the web view's browser process ended; making the web view again"},
      {1, FailureResponse::reload_page, "the page's process ended; loading the page again"},
      {2, FailureResponse::warn, "the page's process is not responding; waiting for it"},
      {3, FailureResponse::ignore,
       "the process of a frame in the page ended; the web view makes it again by itself"},
      {4, FailureResponse::ignore,
       "a utility process of the web view ended; the web view makes it again by itself"},
      {5, FailureResponse::ignore,
       "the web view's sandbox helper process ended; the web view makes it again by itself"},
      {6, FailureResponse::ignore, "the web view's GPU process ended; the web view makes it again by itself"},
      {7, FailureResponse::ignore,
       "a plug-in process of the web view ended; the web view makes it again by itself"},
      {8, FailureResponse::ignore,
       "the web view's plug-in broker process ended; the web view makes it again by itself"},
      {9, FailureResponse::ignore,
       "a process of the web view (kind 9) ended; the web view makes it again by itself"},
      // Kinds a later runtime adds end nothing of ours.
      {10, FailureResponse::ignore,
       "a process of the web view (kind 10) ended; the web view makes it again by itself"},
      {-1, FailureResponse::ignore,
       "a process of the web view (kind -1) ended; the web view makes it again by itself"},
  };
  for (const auto& c : cases) {
    // false: no view made again is pending.
    const FailureHandling handling = handle_process_failure(c.kind, false);
    EXPECT_EQ(handling.response, c.response) << "kind " << c.kind;
    EXPECT_EQ(handling.what, c.what) << "kind " << c.kind;
    // While a view made again is on its way, only the browser process's end is handled otherwise.
    if (c.kind != 0) {
      const FailureHandling remaking = handle_process_failure(c.kind, true);
      EXPECT_EQ(remaking.response, c.response) << "kind " << c.kind << ", remaking";
      EXPECT_EQ(remaking.what, c.what) << "kind " << c.kind << ", remaking";
    }
  }
}

TEST(ProcessFailure, a_browser_process_that_ends_again_before_the_page_is_back_is_not_started_again) {
  // With a remake still pending, kind 0 gives give_up instead of making the view yet again.
  const FailureHandling handling = handle_process_failure(0, true);
  EXPECT_EQ(handling.response, FailureResponse::give_up);
  EXPECT_EQ(handling.what, "the web view's browser process ended again before the page was back");
}

}  // namespace
}  // namespace paneloom::platform::window

#pragma once
// What the web host does when one of the web view's processes fails, by the kind the engine reports:
// most recover by themselves and take nothing with them; only the page's own process and the browser
// process leave the window without a working page.
#include <string>

namespace paneloom::platform::window {

/** The failure kinds as WebView2 numbers them (COREWEBVIEW2_PROCESS_FAILED_KIND). */
enum class WebViewProcessFailure {
  browser_exited = 0,
  page_exited = 1,
  page_unresponsive = 2,
  frame_exited = 3,
  utility_exited = 4,
  sandbox_helper_exited = 5,
  gpu_exited = 6,
  plugin_exited = 7,
  plugin_broker_exited = 8,
  unknown_exited = 9,
};

enum class FailureResponse {
  ignore,           // the engine makes the process again; the page and its sessions go on
  warn,             // the page may still answer; nothing is ended for a busy moment
  reload_page,      // the page's process was made again on an error page: load ours once more
  make_view_again,  // the view is closed for good: a new environment and controller
  give_up,          // a view made again lost its browser process before its page was back
};

struct FailureHandling {
  FailureResponse response;
  std::string what;  // for standard error: which process, and what is done about it
};

/**
 * How a failure of `kind` (the engine's number; kinds it adds later are ignored) is handled;
 * `remaking` while a view made again has not yet loaded its page, so that a browser process that
 * cannot stay up is not started again and again.
 */
FailureHandling handle_process_failure(int kind, bool remaking);

}  // namespace paneloom::platform::window

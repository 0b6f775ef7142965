/*
 * Maps the number the engine gives a process failure to a response and a line for standard error.
 * Each known kind has its own case, and any other number falls through to the generic recovering
 * answer, which carries the number itself.
 */
#include "platform/window/webview2_process_failure.h"

namespace paneloom::platform::window {

namespace {

// Builds the answer for kinds that need nothing from the host: the response is ignore, and the
// text is the process's description followed by a fixed ending.
FailureHandling recovers(std::string process) {
  return {FailureResponse::ignore, std::move(process) + " ended; the web view makes it again by itself"};
}

}  // namespace

FailureHandling handle_process_failure(int kind, bool remaking) {
  // The enum's underlying type is int, so every int casts to a value; a number the switch does not
  // name matches no case and reaches the fallback after the switch.
  switch (static_cast<WebViewProcessFailure>(kind)) {
    case WebViewProcessFailure::browser_exited:
      // A second browser-process exit while a remade view has not yet loaded its page gives up
      // instead of remaking the view again, so a browser process that cannot stay up is not
      // restarted in a loop.
      if (remaking)
        return {FailureResponse::give_up,
                "the web view's browser process ended again before the page was back"};
      return {FailureResponse::make_view_again,
              "the web view's browser process ended; making the web view again"};
    case WebViewProcessFailure::page_exited:
      return {FailureResponse::reload_page, "the page's process ended; loading the page again"};
    case WebViewProcessFailure::page_unresponsive:
      return {FailureResponse::warn, "the page's process is not responding; waiting for it"};
    case WebViewProcessFailure::frame_exited:
      return recovers("the process of a frame in the page");
    case WebViewProcessFailure::utility_exited:
      return recovers("a utility process of the web view");
    case WebViewProcessFailure::sandbox_helper_exited:
      return recovers("the web view's sandbox helper process");
    case WebViewProcessFailure::gpu_exited:
      return recovers("the web view's GPU process");
    case WebViewProcessFailure::plugin_exited:
      return recovers("a plug-in process of the web view");
    case WebViewProcessFailure::plugin_broker_exited:
      return recovers("the web view's plug-in broker process");
    case WebViewProcessFailure::unknown_exited:
      // The engine's own unknown kind joins out-of-range numbers in the fallback; for example,
      // kind 9 reports "a process of the web view (kind 9) ended; the web view makes it again by
      // itself".
      break;
  }
  return recovers("a process of the web view (kind " + std::to_string(kind) + ")");
}

}  // namespace paneloom::platform::window

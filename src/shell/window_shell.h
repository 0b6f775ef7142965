#pragma once
// What each window shell implements for the one application (App): its main window, the web host
// in it, its main loop and its way of telling the user of a failure. Each system's shell is picked
// by the build (platform/window/app_shell.h); nothing here knows a toolkit. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/answer_once.h"
#include "shell/app_context.h"
#include "shell/native_window.h"
#include "shell/web_host.h"

namespace paneloom::shell {

/** What a shell tells the application; each is called on the main thread, and a shell may never call some. */
struct ShellEvents {
  /** A call from our own page, as text; answered through `answer`, now or later, from any thread. */
  std::function<void(std::string text, std::shared_ptr<AnswerOnce> answer)> call;
  /** A new document of ours started, or the page's process went away: what the old page held ends. */
  std::function<void()> page_replaced;
  /** The page itself (or the end of an automation session) closed the view: nothing to wait for. */
  std::function<void()> page_closed;
  /** The system asks the application to end (a logout, a plain kill): as closing its window does. */
  std::function<void()> end_requested;
  /** The main window is gone. */
  std::function<void()> window_destroyed;
  /** After `open`, the web view could not be made after all (`what` is shown to the user). */
  std::function<void(std::string what)> start_failed;
  /** One of the web view's processes failed and the shell recovers; `what` says which, in words. */
  std::function<void(std::string what)> process_failed;
  /** The web view is gone and could not be made again (`what` says why). */
  std::function<void(std::string what)> view_lost;
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  /**
   * Makes the main window and the web host in it, hidden, no page loaded yet; an error when that
   * cannot be done. `context` outlives the shell.
   */
  virtual Status open(const AppContext& context, ShellEvents events) = 0;
  /** After a successful `open`, until the process ends. */
  virtual NativeWindow& window() = 0;
  virtual WebHost& web_host() = 0;
  /** The address of `content` ("index.html") in the origin this shell serves the page from. */
  virtual std::string page_address(std::string_view content) const = 0;
  /** Shows the main window. */
  virtual void show() = 0;

  /** Runs the main loop on the calling thread until `quit_loop`. */
  virtual void run_loop() = 0;
  virtual void quit_loop() = 0;
  /** The application is ending: no more events, and the web view's processes end now. */
  virtual void shut_down() = 0;

  /** Tells the user of a failure: `line` for the standard error, `what` for whoever sees no stream. */
  virtual void report_error(const std::string& line, const std::string& what, const std::string& title) = 0;
};

}  // namespace paneloom::shell

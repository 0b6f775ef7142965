#pragma once
// The web view a window shell hosts the page in, as the rest of the shell sees it: what it loads,
// the scripts it runs, the messages it carries both ways and its failures. Main thread only, but
// `post_task` (any thread). GTK's is WebKitHost, Windows' WebView2Host; tests use a stand-in.
#include <functional>
#include <string>
#include <string_view>

namespace paneloom::shell {

/** The answer to one request for a file of the page's origin. */
struct WebResponse {
  int status = 200;
  std::string reason = "OK";
  std::string content_type;
  std::string body;
};

struct WebHostEvents {
  /** A web message (text) from a document of our own origin. */
  std::function<void(std::string text)> message;
  /** A new document of ours started loading: whatever the old one held is gone. */
  std::function<void()> page_replaced;
  /**
   * One of the web view's processes failed; `what` says which and what the host does about it, in
   * words. Nothing of the page ends here: a page loaded again comes as `page_replaced`.
   */
  std::function<void(std::string what)> process_failed;
  /** The web view could not be made (`what` is shown to the user), or its page is loading (empty). */
  std::function<void(std::string what)> started;
  /** After a start, the web view is gone and could not be made again (`what` says why). */
  std::function<void(std::string what)> lost;
};

/**
 * What the shell's page scripts need of any web view: running a script in the current document and
 * getting onto the main thread; every WebHost is one.
 */
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  /**
   * Runs `script` in the current document; its result is dropped. `done`, if given, is told on the
   * main thread whether the script ran to its end: not if it could not be run or threw (channel
   * deliveries count what is in flight).
   */
  virtual void run_script(const std::string& script, std::function<void(bool ran)> done) = 0;
  void run_script(const std::string& script) { run_script(script, nullptr); }
  /** Runs `task` on the main thread; callable from any thread. */
  virtual void post_task(std::function<void()> task) = 0;
};

class WebHost : public ScriptHost {
 public:
  /** Loads an address; only our own origin's are ever loaded. */
  virtual void navigate(const std::string& address) = 0;
  /** Runs `script` in every new document before the page's own scripts. */
  virtual void add_startup_script(const std::string& script) = 0;
  /** Posts a web message (text) to the current document. */
  virtual void post_message(const std::string& text) = 0;
};

}  // namespace paneloom::shell

#pragma once
// The web host on WebKitGTK (with the window, the only code that includes WebKit): the embedded files
// behind our scheme, persistent storage under the user's data folder, navigation kept on our origin,
// and the page's calls to the shell, each answered through WebKit's own reply.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/window/gtk_gobject_ptr.h"
#include "shell/answer_once.h"
#include "shell/app_context.h"
#include "shell/web_host.h"

namespace paneloom::platform::window {

struct WebKitHostEvents {
  /** A call from our own page, as text; answer it through `answer` (any thread). */
  std::function<void(std::string text, std::shared_ptr<shell::AnswerOnce> answer)> call;
  /** A new document was committed, or the page's process went away. */
  std::function<void()> page_replaced;
  /** The page (or the WebDriver session) asked to close the view. */
  std::function<void()> close;
};

class WebKitHost final : public shell::WebHost {
 public:
  /** `context` must outlive the view: its file table serves every request. */
  static Result<std::unique_ptr<WebKitHost>> create(const shell::AppContext& context, bool automation,
                                                    WebKitHostEvents events);
  ~WebKitHost() override;
  WebKitHost(const WebKitHost&) = delete;
  WebKitHost& operator=(const WebKitHost&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  WebKitWebView* view() const { return view_.get(); }

  void navigate(const std::string& address) override;
  void add_startup_script(const std::string& script) override;
  /** As a `message` event on the document's window, its `data` the text. */
  void post_message(const std::string& text) override;
  using shell::WebHost::run_script;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  /** Runs `task` on the main loop (at once when called there). */
  void post_task(std::function<void()> task) override;

  /** The app is ending: no more events, and the page's process ends now rather than linger. */
  void shut_down();

 private:
  WebKitHost(const shell::AppContext& context, WebKitHostEvents events)
      : context_(context), events_(std::move(events)) {}
  void disconnect();

  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_script_run(GObject* view, GAsyncResult* result, gpointer done);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

  const shell::AppContext& context_;
  const WebKitHostEvents events_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace paneloom::platform::window

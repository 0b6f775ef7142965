/*
 * Builds and drives one WebKitGTK view for the shell. create makes a web context with its own data
 * manager, serves the page scheme from the context's file table, routes script messages to
 * events_.call and adds the startup bridge script. It then makes the view and hooks its
 * navigation, load, crash and close signals. Every handler gets the host as its user data, so
 * disconnect removes them by that pointer, and shut_down also ends the web process. Scripts,
 * messages and tasks go the other way through run_script, post_message and post_task on the GLib
 * main loop.
 */
#include "platform/window/gtk_webkit_host.h"

#include <glib/gstdio.h>

#include <memory>
#include <string_view>

#include "base/json_text.h"
#include "platform/window/gtk_page.h"
#include "platform/window/gtk_webkit_reply.h"

namespace paneloom::platform::window {

namespace {

// Joins a base folder and the identifier with a slash, e.g. "/data" and "app" give "/data/app".
std::string user_folder(const gchar* base, const std::string& identifier) {
  return std::string(base) + "/" + identifier;
}

}  // namespace

Result<std::unique_ptr<WebKitHost>> WebKitHost::create(const shell::AppContext& context, bool automation,
                                                       WebKitHostEvents events) {
  // The constructor is private, so the host is made with new here; every callback registered below
  // gets this raw pointer.
  std::unique_ptr<WebKitHost> self(new WebKitHost(context, std::move(events)));

  // Not private: local storage lives under the user's data folder and survives restarts.
  const std::string data_folder = user_folder(g_get_user_data_dir(), context.identity.identifier);
  const std::string cache_folder = user_folder(g_get_user_cache_dir(), context.identity.identifier);
  // The folder is created with owner-only permissions. On failure the error names the folder and
  // errno's text, and self is destroyed with nothing yet connected.
  if (g_mkdir_with_parents(data_folder.c_str(), 0700) != 0)
    return Err{"cannot create the data folder " + data_folder + ": " + g_strerror(errno)};
  // In private browsing the manager keeps its data in memory only, and the two folders are not
  // passed to it.
  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      context.window.private_browsing
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new("base-data-directory", data_folder.c_str(),
                                            "base-cache-directory", cache_folder.c_str(), nullptr));
  self->web_context_ = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  WebKitWebContext* web_context = self->web_context_.get();
  // One local page, never browsed away from: no memory or page caches for pages visited before.
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(kGtkPageScheme);
  // The raw host pointer is given with no destroy notify, so the host must outlive any request the
  // context still serves.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), &WebKitHost::serve, self.get(),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure and CORS-enabled, so module scripts load and storage is available to the page.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // Automation needs both this context flag and the view's is-controlled-by-automation property
  // set below.
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(&WebKitHost::on_automation_started),
                     self.get());
  }

  self->content_manager_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  const std::string handler(kGtkMessageHandler);
  // The null world name registers the handler in the page's default script world. Replies are made
  // from the WebKitScriptMessageReply that on_call receives.
  webkit_user_content_manager_register_script_message_handler_with_reply(self->content_manager_.get(),
                                                                         handler.c_str(), nullptr);
  // The signal detail is the handler name, so only messages posted to that handler reach on_call.
  g_signal_connect(self->content_manager_.get(), ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(&WebKitHost::on_call), self.get());
  // The bridge script is added before the view exists, so the first document gets it too.
  self->add_startup_script(gtk_posting_script());

  // The automation flag can be set only when the view is made.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", self->content_manager_.get(),
      "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  // g_object_ref_sink turns the new widget's floating reference into a full one, which view_ takes
  // over without adding another.
  self->view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Copy and paste in the terminals go through the page's clipboard API; only our own page runs here.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Page scripts cannot open windows, and swipe gestures cannot go back or forward.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  // The host pointer is passed even though on_decide_policy ignores it, so disconnect still finds
  // and removes this handler.
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WebKitHost::on_decide_policy), self.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(&WebKitHost::on_load_changed), self.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&WebKitHost::on_process_terminated),
                   self.get());
  g_signal_connect(view, "close", G_CALLBACK(&WebKitHost::on_close), self.get());
  return self;
}

WebKitHost::~WebKitHost() { disconnect(); }

void WebKitHost::disconnect() {
  // Each pointer is checked because a host whose create failed early is destroyed with some of
  // them still empty.
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (content_manager_) g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
}

void WebKitHost::shut_down() {
  // Handlers go first: terminating the process emits web-process-terminated, which would otherwise
  // call page_replaced and reload the view.
  disconnect();
  // Left to notice the host's end by itself, the page's process can keep running (and writing its
  // caches) for a long while after the host has gone.
  if (view_) webkit_web_view_terminate_web_process(view_.get());
}

void WebKitHost::navigate(const std::string& address) {
  // The address is loaded as given; deciding whether it may load is left to on_decide_policy.
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void WebKitHost::add_startup_script(const std::string& script) {
  // Injected into the top frame only, at document start, so it runs before the page's own scripts.
  WebKitUserScript* added =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), added);
  // The content manager keeps its own reference, so the local one is released here.
  webkit_user_script_unref(added);
}

void WebKitHost::post_message(const std::string& text) {
  // nlohmann::json(text) makes the text a JSON string value, so quotes or backslashes in it stay
  // data inside the generated script.
  run_script("window.dispatchEvent(new MessageEvent('message', {data: " +
             base::json_text(nlohmann::json(text)) + "}));");
}

void WebKitHost::run_script(const std::string& script, std::function<void(bool ran)> done) {
  // Without a callback the evaluation is fire-and-forget: no result is read and errors are
  // dropped.
  if (!done) {
    webkit_web_view_evaluate_javascript(view_.get(), script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  // The callback is moved to the heap and passed as user data; on_script_run takes ownership back
  // and deletes it.
  webkit_web_view_evaluate_javascript(view_.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, &WebKitHost::on_script_run,
                                      new std::function<void(bool)>(std::move(done)));
}

void WebKitHost::on_script_run(GObject* view, GAsyncResult* result, gpointer data) {
  // Owning the callback here frees it on every path once it has been called.
  const std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
  GError* error = nullptr;
  // The returned value itself is unused; only whether an error was set matters.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  // ran is false when the script threw or could not be evaluated.
  const bool ran = error == nullptr;
  if (error != nullptr) g_error_free(error);
  (*done)(ran);
}

void WebKitHost::post_task(std::function<void()> task) {
  // A null context targets the default main context, where invoke_full runs the task at once if
  // called from its owner and queues it otherwise. The destroy notify deletes the heap copy after
  // the single run.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void WebKitHost::serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& self = *static_cast<WebKitHost*>(data);
  // The full address and the request's path are both handed to serve_gtk_request.
  const std::string_view address = webkit_uri_scheme_request_get_uri(request);
  auto served =
      serve_gtk_request(self.context_.files.table, address, webkit_uri_scheme_request_get_path(request));
  // Every failure to serve becomes a not-found error carrying serve_gtk_request's message.
  if (!served) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto file = std::move(served).value();
  const auto length = static_cast<gint64>(file.bytes.size());
  // g_bytes_new copies the bytes, so file may go when serve returns; the stream keeps its own
  // reference to the copy.
  GBytes* bytes = g_bytes_new(file.bytes.data(), file.bytes.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_content_type(response.get(), file.content_type.c_str());
  // Every served file is answered with status 200 and the content type serve_gtk_request chose.
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean WebKitHost::on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
  auto& self = *static_cast<WebKitHost*>(data);
  // The answer is made first, so a refused call still gets its reply through WebKit.
  auto answer = make_webkit_answer(reply, value);
  // The check gets the view's current address and whether the message is a string; on refusal,
  // events_.call is never reached.
  if (auto refusal =
          gtk_call_refusal(webkit_web_view_get_uri(self.view_.get()), jsc_value_is_string(value))) {
    answer->reject(*refusal);
    return TRUE;
  }
  // jsc_value_to_string returns a newly allocated string; it is copied into call and then freed.
  gchar* text = jsc_value_to_string(value);
  std::string call(text);
  g_free(text);
  self.events_.call(std::move(call), std::move(answer));
  // TRUE tells WebKit the reply is handled here, either rejected above or answered later through
  // answer.
  return TRUE;
}

gboolean WebKitHost::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Links, dropped files and scripted navigations never take any frame away from our pages.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A request without an address is ignored like any other target gtk_page_may_navigate
      // rejects.
      if (target != nullptr && gtk_page_may_navigate(target)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      // Returning TRUE means this handler made the decision.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);  // no second window, ever
      return TRUE;
    default:
      // Other decision types, such as responses, are left to WebKit's default handling.
      return FALSE;
  }
}

void WebKitHost::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a commit counts, so each new document reports exactly once and not at start, redirect or
  // finish.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WebKitHost*>(data);
  self->events_.page_replaced();
}

void WebKitHost::on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                       gpointer data) {
  // page_replaced comes before the reload, so the shell drops what belonged to the dead page
  // before a new document commits.
  static_cast<WebKitHost*>(data)->events_.page_replaced();
  webkit_web_view_reload(view);
}

void WebKitHost::on_close(WebKitWebView*, gpointer data) { static_cast<WebKitHost*>(data)->events_.close(); }

void WebKitHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& self = *static_cast<WebKitHost*>(data);
  // The session is told the product name and the major, minor and patch numbers of the package
  // version.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self.context_.identity.product_name.c_str());
  const shell::SemVer& version = self.context_.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                                      static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Each view the session asks for is answered from this same host.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&WebKitHost::on_automation_view), data);
}

WebKitWebView* WebKitHost::on_automation_view(WebKitAutomationSession*, gpointer data) {
  // The session drives the one main view; it never gets a second one.
  return static_cast<WebKitHost*>(data)->view_.get();
}

}  // namespace paneloom::platform::window

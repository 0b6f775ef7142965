#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "base/json_text.h"
#include "platform/window/gtk_page_channels.h"
#include "platform/window/gtk_shell_window.h"
#include "platform/window/gtk_web_view.h"
#include "shell/app_builder.h"
#include "shell/page_origin.h"
#include "shell/request_router.h"
#include "shell/shell_app_handle.h"

// The GTK program's side of the shell's application: the window, the web view and the page's
// channels, built from GTK and WebKit.
namespace paneloom::shell {

using platform::window::PageChannels;
using platform::window::ShellWebView;
using platform::window::ShellWindow;

// Everything here lives on the main thread until the process ends; the channels' senders and the
// answers of host commands reach it only through the main loop.
struct App::Impl {
  AppContext context;
  std::shared_ptr<ManagedState> state;
  CommandHandler handler;
  std::function<void()> page_replaced;
  bool automation = false;

  std::unique_ptr<ShellWebView> web_view;
  std::unique_ptr<PageChannels> channels;
  std::unique_ptr<ShellWindow> window;
  std::unique_ptr<RequestRouter> router;

  Status set_up();
  void call(std::string text, std::shared_ptr<AnswerOnce> answer);
  static gboolean on_end_signal(gpointer self);
};

Status App::Impl::set_up() {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", context.window.dark_theme,
               nullptr);

  platform::window::WebViewEvents events{
      .call = [this](std::string text,
                     std::shared_ptr<AnswerOnce> answer) { call(std::move(text), std::move(answer)); },
      .page_replaced =
          [this] {
            channels->page_replaced();
            window->forget_listeners();
            if (page_replaced) page_replaced();
          },
      // The page's own window.close(), or the end of an automation session: nothing to wait for.
      .close = [this] { window->close_now(); },
  };
  auto view = ShellWebView::create(context, automation, std::move(events));
  if (!view) return std::move(view).take_error();
  web_view = std::move(view).value();

  channels = std::make_unique<PageChannels>(web_view->view());
  window = std::make_unique<ShellWindow>(context.window, context.icon, web_view->widget());
  window->on_resized([this](int width, int height) {
    channels->emit_event("window.resized",
                         base::json_text(nlohmann::json{{"width", width}, {"height", height}}));
  });
  window->on_close_requested([this] { channels->emit_event("window.close_requested", "null"); });
  auto app_handle = std::make_shared<ShellAppHandle>(state, channels->hub(), context.identity.identifier);
  router = std::make_unique<RequestRouter>(context.permissions, context.window.label, channels->hub(),
                                           *window, std::move(handler), std::move(app_handle));

  g_signal_connect(window->gtk_window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // A logout or a plain `kill` ends the app as closing its window does, pending saves first; the
  // main loop delivers the signal, so its handling may do anything.
  for (const int end_signal : {SIGTERM, SIGHUP}) g_unix_signal_add(end_signal, &Impl::on_end_signal, this);
  web_view->load(context.window.content);
  gtk_window_present(window->gtk_window());
  return ok_status();
}

gboolean App::Impl::on_end_signal(gpointer data) {
  // A second signal while the page saves changes nothing: the close's own wait bounds it.
  static_cast<Impl*>(data)->window->request_close();
  return G_SOURCE_CONTINUE;
}

void App::Impl::call(std::string text, std::shared_ptr<AnswerOnce> answer) {
  auto parsed = parse_page_call(text);
  if (!parsed) {
    answer->reject(parsed.error());
    return;
  }
  router->route(std::move(parsed).value(), std::move(answer));
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

void App::run() && {
  if (Status ready = impl_->set_up(); !ready) {
    std::fprintf(stderr, "Failed to setup app: %s\n", ready.error().c_str());
    std::fflush(stderr);
    _exit(101);
  }
  gtk_main();
  // Senders still waiting on the page give up, then the process ends without unwinding: session
  // threads may still be running and own nothing that needs an orderly end.
  impl_->channels->page_replaced();
  impl_->web_view->shut_down();
  std::fflush(nullptr);
  _exit(0);
}

AppBuilder::AppBuilder()
    : state_(std::make_shared<ManagedState>()), handler_([](CommandRequest) { return false; }) {}

void AppBuilder::set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

void AppBuilder::on_page_replaced(std::function<void()> hook) { page_replaced_ = std::move(hook); }

Result<App> AppBuilder::build(AppContext context) && {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Err{std::string("cannot open the display") +
               (display != nullptr ? std::string(" ") + display : "")};
  }
  auto impl = std::make_unique<App::Impl>();
  impl->context = std::move(context);
  impl->state = state_;
  impl->handler = std::move(handler_);
  impl->page_replaced = std::move(page_replaced_);
  impl->automation = automation_requested();
  return App(std::move(impl));
}

}  // namespace paneloom::shell

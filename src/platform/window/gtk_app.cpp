#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/window/gtk_shell_window.h"
#include "platform/window/gtk_web_process_tuning.h"
#include "platform/window/gtk_web_view.h"
#include "shell/app_builder.h"
#include "shell/page_origin.h"
#include "shell/shell_core.h"

// The GTK program's side of the shell's application: the window and the web view, built from GTK
// and WebKit, joined through the shell's core.
namespace paneloom::shell {

using platform::window::ShellWebView;
using platform::window::ShellWindow;
using platform::window::WebViewEvents;

// Everything here lives on the main thread until the process ends; the channels' senders and the
// answers of host commands reach it only through the main loop.
struct App::Impl {
  AppContext context;
  ShellParts parts;
  bool automation = false;

  std::unique_ptr<ShellWebView> web_view;
  std::unique_ptr<ShellWindow> window;
  std::unique_ptr<ShellCore> core;

  Status set_up();
  static gboolean on_end_signal(gpointer self);
};

Status App::Impl::set_up() {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", context.window.dark_theme,
               nullptr);

  WebViewEvents events{
      .call = [this](std::string text,
                     std::shared_ptr<AnswerOnce> answer) { core->call(std::move(text), std::move(answer)); },
      .page_replaced = [this] { core->page_replaced(); },
      // The page's own window.close(), or the end of an automation session: nothing to wait for.
      .close = [this] { core->window().close_now(); },
  };
  auto view = ShellWebView::create(context, automation, std::move(events));
  if (!view) return std::move(view).take_error();
  web_view = std::move(view).value();

  window = std::make_unique<ShellWindow>(context.window, context.icon, web_view->widget());
  core = std::make_unique<ShellCore>(context, std::move(parts), *web_view, *window);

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
  static_cast<Impl*>(data)->core->window().request_close();
  return G_SOURCE_CONTINUE;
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
  impl_->core->channels().page_replaced();
  impl_->web_view->shut_down();
  std::fflush(nullptr);
  _exit(0);
}

Result<App> AppBuilder::build(AppContext context) && {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Err{std::string("cannot open the display") +
               (display != nullptr ? std::string(" ") + display : "")};
  }
  auto impl = std::make_unique<App::Impl>();
  impl->context = std::move(context);
  impl->parts = ShellParts{state_, std::move(handler_), std::move(page_replaced_)};
  impl->automation = automation_requested();
  return App(std::move(impl));
}

void prepare_web_engine() { platform::window::tune_web_processes(); }

}  // namespace paneloom::shell

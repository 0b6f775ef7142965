/*
 * AppBuilder holds the shared state and a command handler, and build opens GTK or fails when no
 * display is reachable. run shows a titled, sized window holding a web view. It runs the GTK loop
 * until the window is destroyed, then ends the process.
 */
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/window/app_builder.h"

namespace paneloom::window {

struct App::Impl {
  AppContext context;
  std::shared_ptr<ManagedState> state;
  CommandHandler handler;
};

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

void App::run() && {
  const auto& config = impl_->context.window;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  std::fflush(nullptr);
  // _exit skips stdio flushing and exit handlers, so the fflush above is what writes any buffered
  // output; run never returns.
  _exit(0);
}

// Until a handler is set, every request gets false.
AppBuilder::AppBuilder()
    : state_(std::make_shared<ManagedState>()), handler_([](CommandRequest) { return false; }) {}

void AppBuilder::set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

Result<App> AppBuilder::build(AppContext context) && {
  if (!gtk_init_check(nullptr, nullptr)) return Err{"cannot open the display"};
  return App(std::make_unique<App::Impl>(App::Impl{std::move(context), state_, std::move(handler_)}));
}

}  // namespace paneloom::window

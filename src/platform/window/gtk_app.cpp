// The window shell on GTK: the main window and the web host on WebKitGTK, and GTK's main loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/window/app_shell.h"
#include "platform/window/gtk_app_window.h"
#include "platform/window/gtk_page.h"
#include "platform/window/gtk_web_process_tuning.h"
#include "platform/window/gtk_webkit_host.h"

namespace paneloom::platform::window {

namespace {

// Owns the web host and the main window; open must succeed before window, web_host, show or
// shut_down is called, since these dereference host_ and window_.
class GtkShell final : public shell::WindowShell {
 public:
  explicit GtkShell(bool automation) : automation_(automation) {}

  // The events are stored first because the host's callbacks are copied from events_ and the
  // signal handlers read them; on a host failure the error is returned and no window is made.
  Status open(const shell::AppContext& context, shell::ShellEvents events) override {
    events_ = std::move(events);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", context.window.dark_theme,
                 nullptr);
    auto made = WebKitHost::create(context, automation_,
                                   WebKitHostEvents{
                                       .call = events_.call,
                                       .page_replaced = events_.page_replaced,
                                       .close = events_.page_closed,
                                   });
    if (!made) return std::move(made).take_error();
    host_ = std::move(made).value();
    // The window wraps the host's widget, so the host must exist first.
    window_ = std::make_unique<GtkAppWindow>(context.window, context.icon, host_->widget());
    // The signal's data is this shell, so the shell must outlive the window.
    g_signal_connect(window_->gtk_window(), "destroy", G_CALLBACK(&GtkShell::on_destroy), this);
    // A logout or a plain `kill` ends the app as closing its window does; the main loop delivers the
    // signal, so its handling may do anything.
    for (const int end_signal : {SIGTERM, SIGHUP})
      g_unix_signal_add(end_signal, &GtkShell::on_end_signal, this);
    return ok_status();
  }

  shell::NativeWindow& window() override { return *window_; }
  shell::WebHost& web_host() override { return *host_; }
  std::string page_address(std::string_view content) const override { return gtk_page_address(content); }
  void show() override { gtk_window_present(window_->gtk_window()); }

  void run_loop() override { gtk_main(); }
  void quit_loop() override { gtk_main_quit(); }
  void shut_down() override { host_->shut_down(); }

  // Only the first argument is written; stderr is flushed so the line shows even if the process
  // ends right after.
  void report_error(const std::string& line, const std::string&, const std::string&) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }

 private:
  static void on_destroy(GtkWidget*, gpointer self) {
    const auto& destroyed = static_cast<GtkShell*>(self)->events_.window_destroyed;
    if (destroyed) destroyed();
  }
  // end_requested is called without a check, so the events given to open must set it;
  // G_SOURCE_CONTINUE keeps the handler for later signals.
  static gboolean on_end_signal(gpointer self) {
    static_cast<GtkShell*>(self)->events_.end_requested();
    return G_SOURCE_CONTINUE;
  }

  const bool automation_;
  shell::ShellEvents events_;
  std::unique_ptr<WebKitHost> host_;
  std::unique_ptr<GtkAppWindow> window_;
};

}  // namespace

void prepare_web_engine() { tune_web_processes(); }

// The error names the DISPLAY variable when set, e.g. "cannot open the display :0". Automation is
// granted only when the caller opted in and WEBKIT_INSPECTOR_SERVER is non-empty.
Result<std::unique_ptr<shell::WindowShell>> open_window_shell(bool automation) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Err{std::string("cannot open the display") +
               (display != nullptr ? std::string(" ") + display : "")};
  }
  return std::unique_ptr<shell::WindowShell>(std::make_unique<GtkShell>(
      gtk_automation_requested(automation, std::getenv("WEBKIT_INSPECTOR_SERVER"))));
}

}  // namespace paneloom::platform::window

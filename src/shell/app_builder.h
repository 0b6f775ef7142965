#pragma once
// Builds the application from the builder's state, the application context and the system's
// window shell (platform/window/app_shell.h), and runs it.
#include <functional>
#include <memory>
#include <string>

#include "shell/app_context.h"
#include "shell/command_request.h"
#include "shell/managed_state.h"
#include "shell/window_shell.h"

namespace paneloom::shell {

class ShellApp;

class App {
 public:
  explicit App(std::unique_ptr<ShellApp> app);
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  /**
   * Opens the window and enters the event loop on the calling thread; ends the process when the
   * main window has gone (exit code 101 when it could not be set up).
   */
  [[noreturn]] void run() &&;

 private:
  std::unique_ptr<ShellApp> app_;
};

class AppBuilder {
 public:
  /** Defaults: empty managed state and a command handler that handles nothing. */
  AppBuilder();

  /** Registers a host value; false when one of that type is already registered. */
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return state_->manage(std::move(value));
  }

  /** Replaces (and releases) the current command handler. */
  void set_command_handler(CommandHandler handler);

  /**
   * Called on the main thread whenever the page is replaced (a new document committed, the page's
   * web process gone), before the new page can call anything: what the old page owned ends here.
   */
  void on_page_replaced(std::function<void()> hook);

  /** The application in `shell`, whose display is open. */
  App build(AppContext context, std::unique_ptr<WindowShell> shell) &&;

 private:
  std::shared_ptr<ManagedState> state_;
  CommandHandler handler_;
  std::function<void()> page_replaced_;
};

}  // namespace paneloom::shell

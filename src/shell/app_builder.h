#pragma once
// Builds and runs the application window from the builder's state and the application context.
// No toolkit here: each window shell defines `App` and `AppBuilder::build` in its own file
// (platform/window/gtk_app.cpp, win32_app.cpp).
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/command_request.h"
#include "shell/managed_state.h"

namespace paneloom::shell {

/**
 * Prepares the process for the shell's web engine; called first, while no other thread runs
 * (the engine's processes may take their settings from the host's environment).
 */
void prepare_web_engine();

class App {
 public:
  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  /** Enters the event loop on the calling thread; ends the process when the main window has gone. */
  [[noreturn]] void run() &&;

 private:
  std::unique_ptr<Impl> impl_;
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

  /** Opens the display and prepares the main window; an error when that cannot be done. */
  Result<App> build(AppContext context) &&;

 private:
  std::shared_ptr<ManagedState> state_;
  CommandHandler handler_;
  std::function<void()> page_replaced_;
};

}  // namespace paneloom::shell

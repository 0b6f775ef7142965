#pragma once
// The application on any window shell: the shell's window and web host joined through the core,
// the page loaded into them, and what the shell's events mean for the application. Main thread
// only; lives until the process ends.
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/app_context.h"
#include "shell/shell_core.h"
#include "shell/window_shell.h"

namespace paneloom::shell {

class ShellApp {
 public:
  ShellApp(AppContext context, ShellParts parts, std::unique_ptr<WindowShell> shell);
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  /** Opens the shell's window, loads the page into it and shows it; an error when it cannot open. */
  Status start();

  /**
   * After `start`: runs the main loop until the main window is gone; then senders still waiting on
   * the page give up and the shell shuts down.
   */
  void run_until_closed();

  /** Tells the user that the application could not be set up, and why. */
  void report_setup_failure(const std::string& what);

 private:
  ShellEvents events();

  const AppContext context_;
  ShellParts parts_;  // until `start` hands them to the core
  std::unique_ptr<WindowShell> shell_;
  std::unique_ptr<ShellCore> core_;
};

}  // namespace paneloom::shell

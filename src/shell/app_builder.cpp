/*
 * App's run starts the ShellApp, runs its loop and then ends the process. AppBuilder collects the
 * managed state, the command handler and the page-replaced hook, and moves them into the ShellApp
 * when it is built.
 */
#include "shell/app_builder.h"

#include <cstdio>
#include <cstdlib>

#include "shell/shell_app.h"

namespace paneloom::shell {

App::App(std::unique_ptr<ShellApp> app) : app_(std::move(app)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

void App::run() && {
  if (Status ready = app_->start(); !ready) {
    app_->report_setup_failure(ready.error());
    // A setup failure is reported, and the process then ends with 101 without the flush done on a
    // normal close.
    std::_Exit(101);
  }
  app_->run_until_closed();
  // The process ends without unwinding: session threads may still be running and own nothing that
  // needs an orderly end.
  std::fflush(nullptr);
  // _Exit flushes no stdio buffers, hence the fflush(nullptr) before it.
  std::_Exit(0);
}

// The default handler returns false for every request.
AppBuilder::AppBuilder()
    : state_(std::make_shared<ManagedState>()), handler_([](CommandRequest) { return false; }) {}

void AppBuilder::set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

void AppBuilder::on_page_replaced(std::function<void()> hook) { page_replaced_ = std::move(hook); }

// Building consumes the builder: the handler and hook are moved out, while the state stays shared.
App AppBuilder::build(AppContext context, std::unique_ptr<WindowShell> shell) && {
  return App(std::make_unique<ShellApp>(std::move(context),
                                        ShellParts{state_, std::move(handler_), std::move(page_replaced_)},
                                        std::move(shell)));
}

}  // namespace paneloom::shell

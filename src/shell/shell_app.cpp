#include "shell/shell_app.h"

#include <cstdio>
#include <cstdlib>

namespace paneloom::shell {

ShellApp::ShellApp(AppContext context, ShellParts parts, std::unique_ptr<WindowShell> shell)
    : context_(std::move(context)), parts_(std::move(parts)), shell_(std::move(shell)) {}

ShellEvents ShellApp::events() {
  return ShellEvents{
      .call = [this](std::string text,
                     std::shared_ptr<AnswerOnce> answer) { core_->call(std::move(text), std::move(answer)); },
      .page_replaced = [this] { core_->page_replaced(); },
      .page_closed = [this] { core_->window().close_now(); },
      // A second request while the page saves changes nothing: the close's own wait bounds it.
      .end_requested = [this] { core_->window().request_close(); },
      .window_destroyed = [this] { shell_->quit_loop(); },
      .start_failed =
          [this](std::string what) {
            report_setup_failure(what);
            std::_Exit(101);
          },
      .process_failed =
          [](std::string what) {
            // The shell recovers or makes the view again; the page's sessions end only with a new page.
            std::fprintf(stderr, "the web view failed: %s\n", what.c_str());
            std::fflush(stderr);
          },
      .view_lost =
          [this](std::string what) {
            // Nothing is left to show in the frameless window: it closes as its own close does.
            shell_->report_error("the web view is gone: " + what, what, context_.identity.product_name);
            shell_->window().close();
          },
  };
}

Status ShellApp::start() {
  if (Status opened = shell_->open(context_, events()); !opened) return opened;
  core_ = std::make_unique<ShellCore>(context_, std::move(parts_), shell_->web_host(), shell_->window());
  shell_->web_host().navigate(shell_->page_address(context_.window.content));
  shell_->show();
  return ok_status();
}

void ShellApp::run_until_closed() {
  shell_->run_loop();
  core_->channels().page_replaced();
  shell_->shut_down();
}

void ShellApp::report_setup_failure(const std::string& what) {
  shell_->report_error("Failed to setup app: " + what, what, context_.identity.product_name);
}

}  // namespace paneloom::shell

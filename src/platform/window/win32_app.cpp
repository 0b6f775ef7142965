// The application on Windows: the main window and the web host on WebView2, joined through the
// shell's shared core, and the main thread's message loop.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/win32_text.h"
#include "platform/window/webview2_page.h"
#include "platform/window/win32_webview2_host.h"
#include "platform/window/win32_window.h"
#include "shell/app_builder.h"
#include "shell/page_origin.h"
#include "shell/shell_core.h"

namespace paneloom::shell {

using platform::window::WebHostBridge;
using platform::window::WebView2Host;
using platform::window::WebView2Settings;
using platform::window::Win32Window;

namespace {

// A GUI program's standard error is seen only when something reads it: the user gets a message box.
void report_error(const std::string& line, const std::string& what, const std::string& title) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  const std::wstring text = platform::os::to_utf16(what).value_or(L"Paneloom cannot go on");
  const std::wstring caption = platform::os::to_utf16(title).value_or(L"Paneloom");
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

[[noreturn]] void fail_setup(const std::string& what, const std::string& title) {
  report_error("Failed to setup app: " + what, what, title);
  std::_Exit(101);
}

}  // namespace

// Everything here lives on the main thread until the process ends; answers and channel messages
// from other threads reach it through the web host's task queue.
struct App::Impl {
  AppContext context;
  ShellParts parts;
  bool devtools = false;

  std::unique_ptr<Win32Window> window;
  std::unique_ptr<WebView2Host> host;
  std::unique_ptr<WebHostBridge> bridge;
  std::unique_ptr<ShellCore> core;

  Status set_up();
};

Status App::Impl::set_up() {
  auto data_folder = platform::window::webview2_user_data_folder(context.identity.identifier);
  if (!data_folder) return std::move(data_folder).take_error();
  WebView2Settings settings;
  settings.user_data_folder = std::move(data_folder).value();
  settings.devtools = devtools;
  settings.zoom_keys = context.window.zoom_keys;
  // Before any window: without the runtime there is nothing to show in it.
  if (Status runtime = WebView2Host::check_runtime(settings); !runtime) return runtime;

  auto made = Win32Window::create(context.window, context.icon, GetModuleHandleW(nullptr));
  if (!made) return std::move(made).take_error();
  window = std::move(made).value();

  WebHostEvents events{
      .message = [this](std::string text) { bridge->receive(text); },
      .page_replaced =
          [this] {
            bridge->page_replaced();
            core->page_replaced();
          },
      .process_failed =
          [](std::string what) {
            // The host recovers or makes the view again; the page's sessions end only with a new page.
            std::fprintf(stderr, "the web view failed: %s\n", what.c_str());
            std::fflush(stderr);
          },
      .started =
          [this](std::string what) {
            if (!what.empty()) fail_setup(what, context.identity.product_name);
            window->raise_top_edge();
          },
      .lost =
          [this](std::string what) {
            // Nothing is left to show in the frameless window: it closes as its own close does.
            report_error("the web view is gone: " + what, what, context.identity.product_name);
            window->close();
          },
  };
  auto started = WebView2Host::start(
      window->hwnd(), std::move(settings), std::move(events), [this](std::string_view address) {
        return platform::window::serve_web_request(context.files.table, address);
      });
  if (!started) return std::move(started).take_error();
  host = std::move(started).value();
  bridge =
      std::make_unique<WebHostBridge>(*host, [this](std::string text, std::shared_ptr<AnswerOnce> answer) {
        core->call(std::move(text), std::move(answer));
      });
  core = std::make_unique<ShellCore>(context, std::move(parts), *host, *window);

  window->on_layout([this](RECT content) { host->set_bounds(content); });
  window->on_moved([this] { host->parent_moved(); });
  window->on_destroyed([] { PostQuitMessage(0); });
  host->set_bounds(window->content_bounds());
  host->navigate(platform::window::webview2_page_address(context.window.content));
  window->show();
  return ok_status();
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

void App::run() && {
  if (Status ready = impl_->set_up(); !ready) fail_setup(ready.error(), impl_->context.identity.product_name);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Senders still waiting on the page give up, then the process ends without unwinding: session
  // threads may still be running and own nothing that needs an orderly end.
  impl_->core->channels().page_replaced();
  impl_->host->shut_down();
  std::fflush(nullptr);
  std::_Exit(0);
}

Result<App> AppBuilder::build(AppContext context) && {
  auto impl = std::make_unique<App::Impl>();
  impl->context = std::move(context);
  impl->parts = ShellParts{state_, std::move(handler_), std::move(page_replaced_)};
  impl->devtools = automation_opted_in();
  return App(std::move(impl));
}

// WebView2 takes nothing from the host's environment.
void prepare_web_engine() {}

}  // namespace paneloom::shell

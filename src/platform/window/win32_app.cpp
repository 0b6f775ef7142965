// The window shell on Windows: the main window and the web host on WebView2, and the main thread's
// message loop.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/os/win32_text.h"
#include "platform/window/app_shell.h"
#include "platform/window/webview2_page.h"
#include "platform/window/win32_webview2_host.h"
#include "platform/window/win32_window.h"

namespace paneloom::platform::window {

namespace {

// Owns the window, the WebView2 host and the bridge. Fields are destroyed in reverse order of
// declaration, so the bridge goes before the host it refers to, and the host goes before the
// window it sits in.
class Win32Shell final : public shell::WindowShell {
 public:
  explicit Win32Shell(bool devtools) : devtools_(devtools) {}

  // Only open sets window_, host_ and bridge_, and the accessors and callbacks dereference them,
  // so open must succeed before anything else is used. On a failure it returns early and leaves
  // the later members null.
  Status open(const shell::AppContext& context, shell::ShellEvents events) override {
    events_ = std::move(events);
    auto data_folder = webview2_user_data_folder(context.identity.identifier);
    if (!data_folder) return std::move(data_folder).take_error();
    WebView2Settings settings;
    settings.user_data_folder = std::move(data_folder).value();
    settings.devtools = devtools_;
    settings.zoom_keys = context.window.zoom_keys;
    // Before any window: without the runtime there is nothing to show in it.
    if (Status runtime = WebView2Host::check_runtime(settings); !runtime) return runtime;

    auto made = Win32Window::create(context.window, context.icon, GetModuleHandleW(nullptr));
    if (!made) return std::move(made).take_error();
    window_ = std::move(made).value();

    // The lambdas capture this rather than the members, so each one uses bridge_ and window_ as
    // they stand when its event fires.
    shell::WebHostEvents host_events{
        .message = [this](std::string text) { bridge_->receive(text); },
        .page_replaced =
            [this] {
              // A new document first voids the answers the bridge still owes the old one, and then
              // tells the shell's own listener.
              bridge_->page_replaced();
              events_.page_replaced();
            },
        .process_failed = events_.process_failed,
        .started =
            [this](std::string what) {
              // An empty text means the page load was started. A non-empty one says why starting
              // failed, and it goes to start_failed instead.
              if (!what.empty()) return events_.start_failed(std::move(what));
              window_->raise_top_edge();
            },
        .lost = events_.view_lost,
    };
    // The server lambda holds context.files.table by reference, so that table must outlive the
    // host.
    auto started = WebView2Host::start(window_->hwnd(), std::move(settings), std::move(host_events),
                                       [&table = context.files.table](std::string_view address) {
                                         return serve_web_request(table, address);
                                       });
    if (!started) return std::move(started).take_error();
    host_ = std::move(started).value();
    // The bridge installs its script through *host_ when it is constructed, so it can only be made
    // after host_ is set.
    bridge_ = std::make_unique<WebHostBridge>(*host_, events_.call);

    window_->on_layout([this](RECT content) { host_->set_bounds(content); });
    window_->on_moved([this] { host_->parent_moved(); });
    window_->on_destroyed([this] { events_.window_destroyed(); });
    // The first layout is applied here; later ones arrive through on_layout.
    host_->set_bounds(window_->content_bounds());
    return ok_status();
  }

  shell::NativeWindow& window() override { return *window_; }
  shell::WebHost& web_host() override { return *host_; }
  std::string page_address(std::string_view content) const override { return webview2_page_address(content); }
  void show() override { window_->show(); }

  void run_loop() override {
    MSG message;
    // GetMessageW returns 0 for the WM_QUIT that quit_loop posts and -1 on error. Only a positive
    // result continues, so both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void quit_loop() override { PostQuitMessage(0); }
  void shut_down() override { host_->shut_down(); }

  // A GUI program's standard error is seen only when something reads it: the user gets a message box.
  void report_error(const std::string& line, const std::string& what, const std::string& title) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // If either text cannot be converted to UTF-16, a fixed fallback is shown in its place.
    const std::wstring text = os::to_utf16(what).value_or(L"Paneloom cannot go on");
    const std::wstring caption = os::to_utf16(title).value_or(L"Paneloom");
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }

 private:
  const bool devtools_;
  shell::ShellEvents events_;
  std::unique_ptr<Win32Window> window_;
  std::unique_ptr<WebView2Host> host_;
  std::unique_ptr<WebHostBridge> bridge_;
};

}  // namespace

// WebView2 takes nothing from the host's environment.
void prepare_web_engine() {}

Result<std::unique_ptr<shell::WindowShell>> open_window_shell(bool automation) {
  // The automation flag becomes the shell's devtools setting. Building the shell cannot fail here;
  // open is where failures are reported.
  return std::unique_ptr<shell::WindowShell>(std::make_unique<Win32Shell>(automation));
}

}  // namespace paneloom::platform::window

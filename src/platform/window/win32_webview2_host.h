#pragma once
// The web host on Microsoft Edge WebView2 (the only code that includes WebView2.h): our origin
// answered from the embedded files, the bridge's web messages, no browser accelerator keys, pinch
// zoom or default context menu, developer tools only when asked for; the keyboard focus kept in the
// view while the parent window is active; a view whose browser process ended made again. Main
// thread (a COM single-threaded apartment with a message loop).
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/window/navigation_gate.h"
#include "platform/window/win32_task_queue.h"
#include "platform/window/win32_view_focus.h"
#include "shell/web_host.h"

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

namespace paneloom::platform::window {

struct WebView2Settings {
  std::wstring user_data_folder;  // see webview2_user_data_folder
  std::wstring loader_folder;     // where WebView2Loader.dll is; empty: the program's own folder
  std::wstring browser_folder;    // a fixed-version runtime; empty: the installed WebView2 Runtime
  bool devtools = false;          // only for automated test runs
  bool zoom_keys = false;
};

/** The web view's storage: `identifier` in the user's local application data folder. */
Result<std::wstring> webview2_user_data_folder(const std::string& identifier);

/** What a user is told when the WebView2 Runtime is not installed. */
std::string webview2_runtime_missing_text();

class WebView2Host final : public shell::WebHost {
 public:
  using Server = std::function<shell::WebResponse(std::string_view address)>;

  /**
   * Checks now for the loader and the runtime (an error names what is missing and how to get it),
   * then makes the web view in `parent`; `events.started` tells how that went, once the first page
   * is loading. Until then the host keeps what it is asked to do and does it in order once the
   * view is there; a page is loaded only once the start-up scripts are in its documents. `serve`
   * answers every request of our origin. The host watches `parent`'s activation and focus.
   */
  static Result<std::unique_ptr<WebView2Host>> start(HWND parent, WebView2Settings settings,
                                                     shell::WebHostEvents events, Server serve);

  /**
   * Whether the loader and the runtime are there, as `start` checks them, before any window is
   * made; the error names what is missing and how to get it.
   */
  static Status check_runtime(const WebView2Settings& settings);
  ~WebView2Host() override;
  WebView2Host(const WebView2Host&) = delete;
  WebView2Host& operator=(const WebView2Host&) = delete;

  void navigate(const std::string& address) override;
  void add_startup_script(const std::string& script) override;
  using shell::WebHost::run_script;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  void post_message(const std::string& text) override;
  void post_task(std::function<void()> task) override { tasks_->post(std::move(task)); }

  /** The view's place in the parent's client area (the window's content bounds). */
  void set_bounds(RECT bounds);
  /** The parent moved: the view's popups (menus, pickers) follow it. */
  void parent_moved();
  /** The app is ending: no more events, and the view's processes end now. */
  void shut_down();

 private:
  WebView2Host(HWND parent, WebView2Settings settings, shell::WebHostEvents events, Server serve);
  HRESULT create_environment();
  HRESULT on_environment(HRESULT error, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT error, ICoreWebView2Controller* controller);
  void configure();
  void install_startup_script(const std::wstring& script);
  void script_confirmed(std::uint64_t view, HRESULT error);
  void load(std::optional<std::string> address);
  void process_failed(int kind);
  /** The page's process ended: a new one shows an error page until the page is loaded again. */
  void reload();
  /** The browser process ended and the view is closed for good: a new environment and view. */
  void make_view_again();
  /** Whether the current page can be reached: the view is there, or the first is on its way. */
  bool reachable() const { return !ended_ && (view_ || views_made_ == 0); }
  void when_ready(std::function<void()> operation);
  /** Before the first page loads, `events_.started` is told; after, `events_.lost`. */
  void fail(std::string what);

  const HWND parent_;
  const WebView2Settings settings_;
  const shell::WebHostEvents events_;
  const Server serve_;
  std::unique_ptr<Win32TaskQueue> tasks_;
  HMODULE loader_ = nullptr;
  void (*create_environment_)() = nullptr;  // the loader's, as CreateCoreWebView2EnvironmentWithOptions
  RECT bounds_{};
  bool ended_ = false;
  bool remaking_ = false;                       // a view made again has not loaded the page yet
  bool started_ = false;                        // the first page is loading
  std::uint64_t views_made_ = 0;                // also tells a script's confirmation which view it was for
  std::vector<std::function<void()>> pending_;  // asked for before the first view was ready
  std::vector<std::wstring> startup_scripts_;   // each view gets them all
  std::string address_;                         // the page, loaded again in a new view
  NavigationGate navigation_;
  std::unique_ptr<Win32ViewFocus> focus_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // handlers outlive the host
  Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
  Microsoft::WRL::ComPtr<ICoreWebView2Controller> controller_;
  Microsoft::WRL::ComPtr<ICoreWebView2> view_;
};

}  // namespace paneloom::platform::window

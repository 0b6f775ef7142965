/*
 * Hosts WebView2 in a parent window. start loads the loader library, checks that a runtime exists,
 * enters an STA and asks for an environment. The environment's completion asks for a controller,
 * and the controller's completion configures the view, installs start-up scripts, navigates and
 * runs the operations that when_ready queued. Every completion handler captures a weak_ptr to
 * alive_, which shut_down resets, so callbacks that arrive after shutdown do nothing. fail reports
 * one failure, to events.started before the first navigation and to events.lost after it. A
 * browser-process exit rebuilds the environment and controller through the task queue.
 */
#include "platform/window/win32_webview2_host.h"

#include <WebView2.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>

#include "platform/os/win32_text.h"
#include "platform/window/webview2_page.h"
#include "platform/window/webview2_process_failure.h"
#include "platform/window/win32_com_handler.h"

namespace paneloom::platform::window {

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kLoaderName[] = L"WebView2Loader.dll";
constexpr const char* kRuntimeSource =
    "the WebView2 Runtime from Microsoft (https://developer.microsoft.com/microsoft-edge/webview2/)";

using CreateEnvironmentFunction = decltype(&CreateCoreWebView2EnvironmentWithOptions);
using RuntimeVersionFunction = decltype(&GetAvailableCoreWebView2BrowserVersionString);

// Frees strings that WebView2 and the shell return to the caller. unique_ptr never passes null to
// the deleter, so an empty result needs no check.
struct CoTaskMemFreeDeleter {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskMemFreeDeleter>;

// Text that cannot be converted becomes an empty string rather than an error.
std::wstring wide(std::string_view text) { return platform::os::to_utf16(text).value_or(std::wstring()); }

std::string narrow(const wchar_t* text) {
  return text == nullptr ? std::string() : platform::os::to_utf8_lossy(text);
}

// Describes an HRESULT as the system's message followed by its code in hex, in the form "Text
// (0x8007xxxx)". When the system has no text for the code, the hex code alone is returned.
std::string hresult_text(HRESULT result) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text =
      length != 0 ? platform::os::to_utf8_lossy(std::wstring_view(message, length)) : std::string();
  LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // 16 chars hold "0x", eight hex digits and the terminator.
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
  return text.empty() ? std::string(code) : text + " (" + code + ")";
}

// While GetModuleFileNameW fills the buffer completely, which is its sign of truncation, the
// buffer doubles from MAX_PATH (260 to 520, and so on). The result is then cut at the last
// separator to leave the folder.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/"));
}

template <class Function>
Function loader_function(HMODULE loader, const char* name) {
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loader, name)));
}

// Each static_assert ties the enum's value to the engine's constant. That keeps the int cast in
// the ProcessFailed handler in step with the switch in handle_process_failure.
#define PANELOOM_SAME_KIND(ours, theirs) \
  static_assert(static_cast<int>(WebViewProcessFailure::ours) == COREWEBVIEW2_PROCESS_FAILED_KIND_##theirs)
PANELOOM_SAME_KIND(browser_exited, BROWSER_PROCESS_EXITED);
PANELOOM_SAME_KIND(page_exited, RENDER_PROCESS_EXITED);
PANELOOM_SAME_KIND(page_unresponsive, RENDER_PROCESS_UNRESPONSIVE);
PANELOOM_SAME_KIND(frame_exited, FRAME_RENDER_PROCESS_EXITED);
PANELOOM_SAME_KIND(utility_exited, UTILITY_PROCESS_EXITED);
PANELOOM_SAME_KIND(sandbox_helper_exited, SANDBOX_HELPER_PROCESS_EXITED);
PANELOOM_SAME_KIND(gpu_exited, GPU_PROCESS_EXITED);
PANELOOM_SAME_KIND(plugin_exited, PPAPI_PLUGIN_PROCESS_EXITED);
PANELOOM_SAME_KIND(plugin_broker_exited, PPAPI_BROKER_PROCESS_EXITED);
PANELOOM_SAME_KIND(unknown_exited, UNKNOWN_PROCESS_EXITED);
#undef PANELOOM_SAME_KIND

// Returns an empty pointer when the object is null or lacks the interface. Settings from newer
// interfaces are therefore applied only where the runtime has them.
template <class Settings>
ComPtr<Settings> query(IUnknown* object, const IID& iid) {
  ComPtr<Settings> found;
  if (object != nullptr) object->QueryInterface(iid, reinterpret_cast<void**>(found.GetAddressOf()));
  return found;
}

}  // namespace

Result<std::wstring> webview2_user_data_folder(const std::string& identifier) {
  wchar_t* raw = nullptr;
  // KF_FLAG_CREATE creates the local application data folder if it is missing. The result is that
  // folder with the identifier as a subfolder.
  const HRESULT got = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw);
  const CoTaskText base(raw);  // the caller's to free even when the call failed
  if (FAILED(got) || raw == nullptr)
    return Err{"cannot find the local application data folder: " + hresult_text(got)};
  return std::wstring(raw) + L"\\" + wide(identifier);
}

std::string webview2_runtime_missing_text() {
  return std::string(
             "the WebView2 Runtime is not installed: Paneloom's window needs Microsoft Edge WebView2. "
             "Install ") +
         kRuntimeSource + ", then start Paneloom again";
}

WebView2Host::WebView2Host(HWND parent, WebView2Settings settings, shell::WebHostEvents events, Server serve)
    : parent_(parent), settings_(std::move(settings)), events_(std::move(events)), serve_(std::move(serve)) {}

namespace {

struct Loader {
  HMODULE module = nullptr;
  RuntimeVersionFunction runtime_version = nullptr;
  CreateEnvironmentFunction create = nullptr;
};

// The loader comes with the program: from its own folder only, never from the search path. Then the
// runtime it finds, if any.
Result<Loader> open_loader(const WebView2Settings& settings) {
  // An empty loader_folder means the folder that holds the running program.
  const std::wstring folder = settings.loader_folder.empty() ? program_folder() : settings.loader_folder;
  const std::wstring loader_path = folder + L"\\" + kLoaderName;
  Loader loader;
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own folder the start of the
  // search for its dependencies.
  loader.module = LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (loader.module == nullptr)
    return Err{"cannot start the web view: " + narrow(kLoaderName) + " is missing from " +
               narrow(folder.c_str()) +
               " (it belongs beside the program; installing Paneloom again puts it back)"};
  loader.runtime_version =
      loader_function<RuntimeVersionFunction>(loader.module, "GetAvailableCoreWebView2BrowserVersionString");
  loader.create =
      loader_function<CreateEnvironmentFunction>(loader.module, "CreateCoreWebView2EnvironmentWithOptions");
  // Both exports are needed. A DLL that lacks either one is released again and refused.
  if (loader.runtime_version == nullptr || loader.create == nullptr) {
    FreeLibrary(loader.module);
    return Err{"cannot start the web view: " + narrow(loader_path.c_str()) + " is not a WebView2 loader"};
  }
  const wchar_t* browser_folder = settings.browser_folder.empty() ? nullptr : settings.browser_folder.c_str();
  wchar_t* raw_version = nullptr;
  // A null browser_folder asks the loader for an installed runtime. A failed call, a null version
  // or an empty version all mean there is no runtime.
  const HRESULT found = loader.runtime_version(browser_folder, &raw_version);
  const CoTaskText version(raw_version);
  if (FAILED(found) || version == nullptr || *version == L'\0') {
    FreeLibrary(loader.module);
    return Err{webview2_runtime_missing_text()};
  }
  return loader;
}

}  // namespace

// Only a probe: the loader is freed again at once, and start loads it anew.
Status WebView2Host::check_runtime(const WebView2Settings& settings) {
  auto loader = open_loader(settings);
  if (!loader) return std::move(loader).take_error();
  FreeLibrary(loader.value().module);
  return ok_status();
}

Result<std::unique_ptr<WebView2Host>> WebView2Host::start(HWND parent, WebView2Settings settings,
                                                          shell::WebHostEvents events, Server serve) {
  std::unique_ptr<WebView2Host> self(
      new WebView2Host(parent, std::move(settings), std::move(events), std::move(serve)));
  // The settings were moved into self, so the stored copy is the one that is read from here on.
  const WebView2Settings& chosen = self->settings_;
  auto loader = open_loader(chosen);
  if (!loader) return std::move(loader).take_error();
  self->loader_ = loader.value().module;
  // Kept as a generic function pointer and cast back to its real type in create_environment.
  self->create_environment_ = reinterpret_cast<void (*)()>(loader.value().create);

  // WebView2 lives in a single-threaded apartment: the main thread's, with its message loop.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment))
    return Err{"cannot start the web view: the main thread cannot enter a single-threaded COM apartment: " +
               hresult_text(apartment)};

  auto tasks = Win32TaskQueue::create();
  if (!tasks) return std::move(tasks).take_error();
  self->tasks_ = std::move(tasks).value();

  WebView2Host* host = self.get();
  // The callback captures the raw host. The watcher it lives in is owned by the host and reset
  // first in shut_down, so the callback cannot outlast the host.
  self->focus_ = Win32ViewFocus::watch(parent, [host] {
    if (host->controller_ && !host->ended_)
      host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  });

  // Only the request is made here. Its result arrives later in on_environment, and from then on
  // failures reach the shell through fail instead of this return value.
  const HRESULT started = self->create_environment();
  if (FAILED(started)) {
    // ERROR_FILE_NOT_FOUND is read as a missing runtime and gets the install hint instead of the
    // raw code.
    if (started == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return Err{webview2_runtime_missing_text()};
    return Err{"the WebView2 Runtime failed to start: " + hresult_text(started) + ". Installing " +
               kRuntimeSource + " again may help"};
  }
  return self;
}

HRESULT WebView2Host::create_environment() {
  const auto create = reinterpret_cast<CreateEnvironmentFunction>(create_environment_);
  const wchar_t* browser_folder =
      settings_.browser_folder.empty() ? nullptr : settings_.browser_folder.c_str();
  // The handler checks alive before it touches this, so an environment that completes after
  // shut_down or destruction is ignored.
  const std::weak_ptr<bool> alive = alive_;
  auto created = com_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this, alive](HRESULT error, ICoreWebView2Environment* environment) {
        return alive.expired() ? S_OK : on_environment(error, environment);
      });
  return create(browser_folder, settings_.user_data_folder.c_str(), nullptr, created.Get());
}

WebView2Host::~WebView2Host() {
  shut_down();
  environment_.Reset();
  if (loader_ != nullptr) FreeLibrary(loader_);
}

// Reports a failure only once. Operations still pending are dropped, and started_ chooses the
// event: events.started before any navigation, events.lost after it.
void WebView2Host::fail(std::string what) {
  if (ended_) return;
  ended_ = true;
  pending_.clear();
  const auto& told = started_ ? events_.lost : events_.started;
  if (told) told(std::move(what));
}

HRESULT WebView2Host::on_environment(HRESULT error, ICoreWebView2Environment* environment) {
  if (ended_) return S_OK;
  if (FAILED(error) || environment == nullptr) {
    fail("the WebView2 Runtime failed to start: " + hresult_text(error) + ". Installing " + kRuntimeSource +
         " again may help");
    return S_OK;
  }
  // Kept for CreateWebResourceResponse and released on remake or destruction.
  environment_ = environment;
  const std::weak_ptr<bool> alive = alive_;
  auto made = com_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [this, alive](HRESULT made_error, ICoreWebView2Controller* controller) {
        return alive.expired() ? S_OK : on_controller(made_error, controller);
      });
  // The controller is made in parent_. Its completion, on_controller, does the rest of the setup.
  const HRESULT asked = environment_->CreateCoreWebView2Controller(parent_, made.Get());
  if (FAILED(asked)) fail("cannot make the web view: " + hresult_text(asked));
  return S_OK;
}

HRESULT WebView2Host::on_controller(HRESULT error, ICoreWebView2Controller* controller) {
  // A controller that completes after the host has ended is closed at once, so its processes end
  // with it.
  if (ended_) {
    if (controller != nullptr) controller->Close();
    return S_OK;
  }
  if (FAILED(error) || controller == nullptr) {
    fail("cannot make the web view: " + hresult_text(error));
    return S_OK;
  }
  controller_ = controller;
  if (const HRESULT got = controller_->get_CoreWebView2(view_.GetAddressOf()); FAILED(got) || !view_) {
    fail("cannot make the web view: " + hresult_text(got));
    return S_OK;
  }
  // Counting views lets each start-up script confirmation carry the view it was for.
  ++views_made_;
  configure();
  // Bounds that arrived before any controller existed were kept in bounds_ and are applied now.
  controller_->put_Bounds(bounds_);
  // Until the page draws, the view shows this instead of white.
  if (auto coloured = query<ICoreWebView2Controller2>(controller_.Get(), IID_ICoreWebView2Controller2)) {
    const ViewColour colour = kWebView2PageBackground;
    coloured->put_DefaultBackgroundColor(
        COREWEBVIEW2_COLOR{colour.alpha, colour.red, colour.green, colour.blue});
  }
  controller_->put_IsVisible(TRUE);
  focus_->view_shown();
  // Each view starts with fresh navigation state. Every start-up script added so far is then
  // installed again, because a new view has none, and the last address asked for goes through
  // navigation_. load only navigates when navigation_ returns an address.
  navigation_.reset();
  for (const std::wstring& script : startup_scripts_) install_startup_script(script);
  if (!address_.empty()) load(navigation_.navigate(address_));
  // The queue is moved out before it runs. An operation that calls when_ready then runs at once,
  // since view_ is now set, and nothing is added to the list being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& operation : pending) operation();
  return S_OK;
}

void WebView2Host::configure() {
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.GetAddressOf())) && settings) {
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreDevToolsEnabled(settings_.devtools ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(settings_.zoom_keys ? TRUE : FALSE);
    settings->put_IsBuiltInErrorPageEnabled(FALSE);
    // The browser's own shortcuts (reload, find, print, …) would act on our page, not the terminals.
    if (auto keys = query<ICoreWebView2Settings3>(settings.Get(), IID_ICoreWebView2Settings3))
      keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    if (auto swipe = query<ICoreWebView2Settings6>(settings.Get(), IID_ICoreWebView2Settings6))
      swipe->put_IsSwipeNavigationEnabled(FALSE);
    // A pinch would magnify the whole interface, window buttons and all, as the zoom keys would.
    if (auto pinch = query<ICoreWebView2Settings5>(settings.Get(), IID_ICoreWebView2Settings5))
      pinch->put_IsPinchZoomEnabled(FALSE);
  }

  EventRegistrationToken token{};
  // Requests for every path under the origin, from every resource context, are routed to the
  // handler below.
  const std::wstring filter = wide(kWebView2Origin) + L"/*";
  view_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  view_->add_WebResourceRequested(
      com_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            ComPtr<ICoreWebView2WebResourceRequest> request;
            wchar_t* raw_address = nullptr;
            if (FAILED(args->get_Request(request.GetAddressOf())) || FAILED(request->get_Uri(&raw_address)))
              return S_OK;
            const CoTaskText address(raw_address);
            // serve_ answers each request. If get_Request or get_Uri fails, the handler returns
            // without setting a response.
            const shell::WebResponse response = serve_(narrow(address.get()));
            const ComPtr<IStream> body =
                adopt_com(SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                            static_cast<UINT>(response.body.size())));
            const std::wstring reason = wide(response.reason);
            // The only header sent is Content-Type. If the response cannot be created, no response
            // is put.
            const std::wstring headers = L"Content-Type: " + wide(response.content_type);
            ComPtr<ICoreWebView2WebResourceResponse> answer;
            if (SUCCEEDED(environment_->CreateWebResourceResponse(body.Get(), response.status, reason.c_str(),
                                                                  headers.c_str(), answer.GetAddressOf())))
              args->put_Response(answer.Get());
            return S_OK;
          })
          .Get(),
      &token);

  view_->add_WebMessageReceived(com_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                                    IID_ICoreWebView2WebMessageReceivedEventHandler,
                                    [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                      // Only our own documents may call; the view never leaves them, but a
                                      // call is checked anyway.
                                      wchar_t* raw_source = nullptr;
                                      if (FAILED(args->get_Source(&raw_source))) return S_OK;
                                      const CoTaskText source(raw_source);
                                      if (!is_webview2_page(narrow(source.get()))) return S_OK;
                                      wchar_t* raw_text = nullptr;
                                      // A message that was posted as something other than a string
                                      // makes TryGetWebMessageAsString fail and is dropped.
                                      if (FAILED(args->TryGetWebMessageAsString(&raw_text))) return S_OK;
                                      const CoTaskText text(raw_text);
                                      if (events_.message) events_.message(narrow(text.get()));
                                      return S_OK;
                                    })
                                    .Get(),
                                &token);

  view_->add_NavigationStarting(com_handler<ICoreWebView2NavigationStartingEventHandler>(
                                    IID_ICoreWebView2NavigationStartingEventHandler,
                                    [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                      // Links, dropped files and scripted navigations never take the view
                                      // away from our pages.
                                      wchar_t* raw_address = nullptr;
                                      if (FAILED(args->get_Uri(&raw_address))) return S_OK;
                                      const CoTaskText address(raw_address);
                                      const std::string target = narrow(address.get());
                                      // Navigation to the origin and to about:blank goes ahead;
                                      // every other target is cancelled.
                                      if (!is_webview2_page(target) && target != "about:blank")
                                        args->put_Cancel(TRUE);
                                      return S_OK;
                                    })
                                    .Get(),
                                &token);

  view_->add_NewWindowRequested(com_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                                    IID_ICoreWebView2NewWindowRequestedEventHandler,
                                    [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                      args->put_Handled(TRUE);  // no second window, ever
                                      return S_OK;
                                    })
                                    .Get(),
                                &token);

  view_->add_ContentLoading(com_handler<ICoreWebView2ContentLoadingEventHandler>(
                                IID_ICoreWebView2ContentLoadingEventHandler,
                                [this](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) {
                                  // The old page's sessions go on until ours is loaded again. A view that
                                  // cannot say whether this is an error page has none.
                                  BOOL error_page = FALSE;
                                  // A view that cannot say whether this is an error page is
                                  // treated as showing none.
                                  if (FAILED(args->get_IsErrorPage(&error_page))) error_page = FALSE;
                                  wchar_t* raw_source = nullptr;
                                  if (FAILED(sender->get_Source(&raw_source))) return S_OK;
                                  const CoTaskText source(raw_source);
                                  if (!replaces_the_page(error_page != FALSE, narrow(source.get())))
                                    return S_OK;
                                  // The first document of ours to load in a remade view ends
                                  // remaking_. A later browser-process exit then remakes the view
                                  // again rather than giving up.
                                  remaking_ = false;
                                  if (events_.page_replaced) events_.page_replaced();
                                  return S_OK;
                                })
                                .Get(),
                            &token);

  view_->add_ProcessFailed(com_handler<ICoreWebView2ProcessFailedEventHandler>(
                               IID_ICoreWebView2ProcessFailedEventHandler,
                               [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                 COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                                 // A failure whose kind cannot be read is not reported at all.
                                 if (SUCCEEDED(args->get_ProcessFailedKind(&kind)))
                                   process_failed(static_cast<int>(kind));
                                 return S_OK;
                               })
                               .Get(),
                           &token);
}

void WebView2Host::process_failed(int kind) {
  // The handling depends on remaking_: a browser exit before a remade view's page is back gives
  // up.
  const FailureHandling handling = handle_process_failure(kind, remaking_);
  // The description is reported for every kind before anything is done about it, including kinds
  // that are ignored.
  if (events_.process_failed) events_.process_failed(handling.what);
  switch (handling.response) {
    case FailureResponse::give_up:
      fail(handling.what);
      break;
    case FailureResponse::reload_page:
      reload();
      break;
    case FailureResponse::make_view_again: {
      // Not from within the closed view's own event.
      const std::weak_ptr<bool> alive = alive_;
      // alive guards against a shut_down that comes before the task runs.
      tasks_->post([this, alive] {
        if (!alive.expired()) make_view_again();
      });
      break;
    }
    case FailureResponse::ignore:
    case FailureResponse::warn:
      break;
  }
}

void WebView2Host::reload() {
  if (view_ && !ended_) view_->Reload();
}

void WebView2Host::make_view_again() {
  if (ended_) return;
  // remaking_ stays set until a document of ours starts loading in the new view, where the
  // ContentLoading handler clears it.
  remaking_ = true;
  // The old controller is closed before the references are dropped, and the environment is dropped
  // last.
  if (controller_) controller_->Close();
  view_.Reset();
  controller_.Reset();
  environment_.Reset();
  // The new environment uses the stored settings and user data folder. Its completion runs
  // on_environment just as at start.
  if (const HRESULT asked = create_environment(); FAILED(asked))
    fail("cannot make the web view again: " + hresult_text(asked));
}

void WebView2Host::when_ready(std::function<void()> operation) {
  if (!reachable()) return;
  // Operations that arrive while no view exists, before the first one or during a remake, wait in
  // pending_ and run in on_controller. fail and shut_down drop them.
  if (view_) {
    operation();
  } else {
    pending_.push_back(std::move(operation));
  }
}

void WebView2Host::navigate(const std::string& address) {
  if (ended_) return;
  // The address is remembered even before a view exists, so on_controller loads it for the first
  // view and for every remade one.
  address_ = address;
  if (view_) load(navigation_.navigate(address));
}

void WebView2Host::load(std::optional<std::string> address) {
  // load does nothing for an empty optional. The first real Navigate sends events.started an empty
  // text, which the shell reads as success.
  if (!address || !view_ || ended_) return;
  view_->Navigate(wide(*address).c_str());
  if (!started_) {
    started_ = true;
    if (events_.started) events_.started(std::string());
  }
}

void WebView2Host::add_startup_script(const std::string& script) {
  if (ended_) return;
  // Scripts are kept so that every remade view installs them too.
  startup_scripts_.push_back(wide(script));
  if (view_) install_startup_script(startup_scripts_.back());
}

void WebView2Host::install_startup_script(const std::wstring& script) {
  // navigation_ learns of the request before it is made. Its confirmation returns through
  // script_confirmed, either from the handler or from the failure below.
  navigation_.script_asked();
  const std::weak_ptr<bool> alive = alive_;
  // The view's number is captured so that a confirmation arriving after a remake is dropped in
  // script_confirmed.
  const std::uint64_t view = views_made_;
  const HRESULT asked = view_->AddScriptToExecuteOnDocumentCreated(
      script.c_str(), com_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                          IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                          [this, alive, view](HRESULT error, LPCWSTR) {
                            if (!alive.expired()) script_confirmed(view, error);
                            return S_OK;
                          })
                          .Get());
  // A request the engine refuses outright is confirmed at once as failed.
  if (FAILED(asked)) script_confirmed(view, asked);
}

void WebView2Host::script_confirmed(std::uint64_t view, HRESULT error) {
  if (view != views_made_ || ended_) return;  // for a view closed since
  std::optional<std::string> address = navigation_.script_confirmed(SUCCEEDED(error));
  // A refused script ends the host through fail. Otherwise, any address that navigation_ now
  // releases is loaded.
  if (navigation_.refused()) {
    fail("cannot start the web view: it did not take the page's start-up script: " + hresult_text(error));
    return;
  }
  load(std::move(address));
}

void WebView2Host::run_script(const std::string& script, std::function<void(bool ran)> done) {
  if (!reachable()) {
    // done is called with false only when the host is no longer reachable; the script itself is
    // never asked for.
    if (done) done(false);  // the page it was for is gone
    return;
  }
  // With `done`, the result tells whether the script ran to its end, which the engine's own report
  // does not (a script that threw ran, with a null result).
  std::wstring text = wide(done ? script_reporting_outcome(script) : script);
  when_ready([this, script = std::move(text), done = std::move(done)]() mutable {
    const HRESULT asked = view_->ExecuteScript(
        script.c_str(), com_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
                            IID_ICoreWebView2ExecuteScriptCompletedHandler,
                            [done](HRESULT error, LPCWSTR result) {
                              // done gets true only when the call succeeded and the wrapped
                              // script's JSON result shows that it ran to its end.
                              if (done) done(SUCCEEDED(error) && script_outcome_ran(narrow(result)));
                              return S_OK;
                            })
                            .Get());
    // A refused request still calls done, with false.
    if (FAILED(asked) && done) done(false);
  });
}

void WebView2Host::post_message(const std::string& text) {
  // The text is converted when posted and sent only once a view exists.
  when_ready([this, text = wide(text)] { view_->PostWebMessageAsString(text.c_str()); });
}

void WebView2Host::set_bounds(RECT bounds) {
  // Kept so that a controller made later, first or remade, gets the same bounds.
  bounds_ = bounds;
  if (controller_) controller_->put_Bounds(bounds);
}

void WebView2Host::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView2Host::shut_down() {
  // The focus watcher goes first, even on a repeated call, so no focus change reaches a view that
  // is closing.
  focus_.reset();
  // A repeated call, such as the destructor's after an earlier shut_down, stops here. A host that
  // failed but still holds a controller carries on and closes it.
  if (ended_ && !controller_) return;
  ended_ = true;
  // Resetting alive_ makes the weak_ptr of every outstanding completion handler expire.
  alive_.reset();
  pending_.clear();
  // Closing the controller ends the view's processes instead of leaving them to notice by themselves.
  if (controller_) controller_->Close();
  view_.Reset();
  controller_.Reset();
}

}  // namespace paneloom::platform::window

// The loader's two exports the program calls. Without an engine (PANELOOM_WEBVIEW2_STAND_IN_PORT unset)
// they answer as the real loader does on a machine with no runtime.
#include "loader.h"

#include "environment.h"
#include "main_thread.h"
#include "text.h"

using namespace paneloom::webview2_stand_in;

namespace {
const HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* versionInfo) {
  if (versionInfo == nullptr) return E_POINTER;
  *versionInfo = nullptr;
  if (!engine_port()) return kNoRuntime;
  return give_text(kBrowserVersion, versionInfo);
}

STDAPI CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  const auto port = engine_port();
  if (!port) return kNoRuntime;
  if (!adopt_main_thread()) return HRESULT_FROM_WIN32(GetLastError());
  HRESULT failure = S_OK;
  const auto link = EngineLink::connect(*port, &failure);
  if (!link) return failure;
  link->send({{"op", "hello"}, {"pid", GetCurrentProcessId()}, {"user_data_folder", utf8(userDataFolder)}});
  const Microsoft::WRL::ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completed(handler);
  const auto environment = adopt(new Environment(link));
  // Never inside this call: from the thread's message loop, later.
  post_to_main_thread([completed, environment] { completed->Invoke(S_OK, environment.Get()); });
  return S_OK;
}

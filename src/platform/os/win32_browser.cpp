#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>

#include "platform/os/browser.h"
#include "platform/os/os_error.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

/** COM for the duration of one call, as the shell's handlers may need it on this thread. */
class ComScope {
 public:
  ComScope()
      : initialised_(
            SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }

 private:
  const bool initialised_;
};

}  // namespace

Status open_in_browser(const std::string& url) {
  const auto address = to_utf16(url);
  if (!address || address->find(L'\0') != std::wstring::npos) return os_error(ERROR_INVALID_PARAMETER);
  const ComScope com;
  ::SetLastError(ERROR_SUCCESS);
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", address->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return ok_status();
  // The shell sets the last error; its own small result codes are Win32 codes too.
  const DWORD error = ::GetLastError();
  return os_error(static_cast<int>(error != ERROR_SUCCESS ? error : static_cast<DWORD>(result)));
}

}  // namespace paneloom::platform::os

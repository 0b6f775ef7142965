#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/os/roaming_folder.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

struct CoTaskMemFreeDeleter {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

}  // namespace

Result<std::string> roaming_folder() {
  wchar_t* raw = nullptr;
  const HRESULT got = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &raw);
  // The path is the caller's to free even when the call failed.
  const std::unique_ptr<wchar_t, CoTaskMemFreeDeleter> path(raw);
  if (FAILED(got) || raw == nullptr) return Err{"unknown path"};
  auto text = to_utf8(raw);
  if (!text || text->empty()) return Err{"unknown path"};
  return std::move(*text);
}

}  // namespace paneloom::platform::os

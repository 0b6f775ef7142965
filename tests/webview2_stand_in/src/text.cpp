/*
 * Converts text between the UTF-16 used on the COM side and the UTF-8 sent to the engine, and
 * hands strings and flags to COM callers.
 */
#include "text.h"

#include <objbase.h>

#include <cwchar>

#include "platform/os/win32_text.h"

namespace paneloom::webview2_stand_in {

std::string utf8(const wchar_t* text) {
  return text == nullptr ? std::string() : platform::os::to_utf8_lossy(text);
}

// A text that cannot be converted becomes an empty wide string.
std::wstring utf16(const std::string& text) { return platform::os::to_utf16(text).value_or(std::wstring()); }

HRESULT give_text(const std::string& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::wstring wide = utf16(text);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  // On failure *out is already null, so the caller has nothing to free.
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::wmemcpy(*out, wide.c_str(), wide.size() + 1);
  return S_OK;
}

HRESULT give_flag(bool value, BOOL* out) {
  if (out == nullptr) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

}  // namespace paneloom::webview2_stand_in

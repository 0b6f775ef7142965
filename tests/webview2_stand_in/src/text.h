#pragma once
// Text across the COM boundary: UTF-16 in, UTF-8 to the engine, strings the caller frees.
#include <windows.h>

#include <string>

namespace paneloom::webview2_stand_in {

std::string utf8(const wchar_t* text);
std::wstring utf16(const std::string& text);
/** `text` in memory from CoTaskMemAlloc, for the caller to free, as COM's out-strings are. */
HRESULT give_text(const std::string& text, LPWSTR* out);
/** A flag as COM's out-BOOLs are given. */
HRESULT give_flag(bool value, BOOL* out);

}  // namespace paneloom::webview2_stand_in

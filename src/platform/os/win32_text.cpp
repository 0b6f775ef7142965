/*
 * Converts text between UTF-8 and UTF-16 through the Windows conversion calls. Each conversion
 * first calls with no output buffer to learn the size, then writes into a string of exactly that
 * size with a second call. narrow serves both the strict to_utf8 and the lossy to_utf8_lossy,
 * which differ only in the flags they pass. Empty input returns an empty string without calling
 * the system. Input over INT_MAX units, or a failed or short second call, yields nothing.
 */
#include "platform/os/win32_text.h"

#include <windows.h>

#include <climits>

#include "platform/os/utf8.h"

namespace paneloom::platform::os {

namespace {

// Both calls take int lengths; longer texts are refused rather than cut.
bool fits_int(std::size_t length) { return length <= static_cast<std::size_t>(INT_MAX); }

std::optional<std::string> narrow(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return std::string();
  if (!fits_int(utf16.size())) return std::nullopt;
  const int length = static_cast<int>(utf16.size());
  const int needed =
      ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  // Zero means the call failed, which under the strict flag includes an unpaired surrogate.
  if (needed <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  if (::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), length, utf8.data(), needed, nullptr, nullptr) !=
      needed)
    return std::nullopt;
  return utf8;
}

}  // namespace

std::optional<std::wstring> to_utf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // Our own check, so that both systems refuse exactly the same bytes.
  if (!fits_int(utf8.size()) || !is_valid_utf8(utf8)) return std::nullopt;
  const int length = static_cast<int>(utf8.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring utf16(static_cast<std::size_t>(needed), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, utf16.data(), needed) !=
      needed)
    return std::nullopt;
  return utf16;
}

std::optional<std::string> to_utf8(std::wstring_view utf16) { return narrow(utf16, WC_ERR_INVALID_CHARS); }

// Without the error flag a failure is unlikely; if one happens, the result is an empty string.
std::string to_utf8_lossy(std::wstring_view utf16) { return narrow(utf16, 0).value_or(std::string()); }

}  // namespace paneloom::platform::os

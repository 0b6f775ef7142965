#pragma once
// UTF-8 ⇄ UTF-16, the two encodings the host and the Windows calls speak. Lengths are explicit, so
// NUL characters inside a text convert like any other.
#include <optional>
#include <string>
#include <string_view>

namespace paneloom::platform::os {

/** Nothing when the bytes are not valid UTF-8. */
std::optional<std::wstring> to_utf16(std::string_view utf8);

/** Nothing when the text holds an unpaired surrogate. */
std::optional<std::string> to_utf8(std::wstring_view utf16);

/** As `to_utf8`, with each unpaired surrogate written as U+FFFD. */
std::string to_utf8_lossy(std::wstring_view utf16);

}  // namespace paneloom::platform::os

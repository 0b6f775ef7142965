#include <windows.h>

#include "platform/os/environment.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

std::optional<std::string> env_var(std::string_view name) {
  const auto wide_name = to_utf16(name);
  // A name with "=" or NUL in it names no variable; the system would read it differently.
  if (!wide_name || wide_name->empty() || wide_name->find_first_of(L"=\0", 0, 2) != std::wstring::npos)
    return std::nullopt;
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wide_name->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return ::GetLastError() == ERROR_SUCCESS ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    if (length < value.size()) {
      value.resize(length);
      return to_utf8(value);
    }
    value.resize(length);  // the size it needs, its terminating NUL included
  }
}

}  // namespace paneloom::platform::os

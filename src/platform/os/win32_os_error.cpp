#include <windows.h>

#include <cerrno>
#include <memory>

#include "platform/os/system_messages.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t* text) const { ::LocalFree(text); }
};

/** The Win32 failure that matches an errno value the C++ library reports. */
DWORD win32_code_of(int errno_value) {
  switch (errno_value) {
    case EAGAIN:
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ECANCELED:
      return ERROR_OPERATION_ABORTED;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EBUSY:
      return ERROR_BUSY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case EDEADLK:
      return ERROR_POSSIBLE_DEADLOCK;
    default:  // EINVAL, and what the library never reports for its threads and locks
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

std::string system_message(int code) {
  wchar_t* raw = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(raw);
  if (length == 0) return "Unknown error";
  std::wstring_view message(raw, length);
  // The system ends its messages with a line break.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.remove_suffix(1);
  return to_utf8_lossy(message);
}

int system_code_of(const std::error_code& code) {
  if (code.category() == std::system_category()) return code.value();
  return static_cast<int>(win32_code_of(code.value()));
}

int cancelled_code() { return ERROR_OPERATION_ABORTED; }

}  // namespace paneloom::platform::os

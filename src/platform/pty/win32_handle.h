#pragma once
// A second handle on a Windows object, for a holder of its own.
#include <windows.h>

#include "platform/os/win32_handle.h"

namespace paneloom::platform::pty {

/** The same object with the same access, not inherited; holds nothing when the system refused. */
inline platform::os::UniqueHandle duplicate_handle(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return {};
  return platform::os::UniqueHandle(copy);
}

}  // namespace paneloom::platform::pty

#pragma once
// The stack the calling thread was given: its whole reserve.
#include <windows.h>

#include <cstddef>

namespace paneloom::testing {

inline std::size_t current_thread_stack_bytes() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ::GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
}

}  // namespace paneloom::testing

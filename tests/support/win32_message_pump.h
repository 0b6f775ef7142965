#pragma once
// The calling thread's window messages, run by the suites of the Windows window and its main-thread
// queue as the program's own loop runs them. Waits go through `eventually`.
#include <windows.h>

#include <chrono>

namespace paneloom::testing {

/** Dispatches every message now waiting for the calling thread. */
inline void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

/** Keeps dispatching for `span`, so that the timers and posted work due meanwhile run. */
inline void pump_messages_for(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  do {
    pump_messages();
    Sleep(2);
  } while (std::chrono::steady_clock::now() < end);
}

}  // namespace paneloom::testing

#pragma once
// Tasks for the main thread from any thread, through a message-only window's queue: they run in
// the order posted, from the main thread's message loop.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/result.h"

namespace paneloom::platform::window {

class Win32TaskQueue {
 public:
  /** On the main thread, which must run a message loop. */
  static Result<std::unique_ptr<Win32TaskQueue>> create();
  ~Win32TaskQueue();
  Win32TaskQueue(const Win32TaskQueue&) = delete;
  Win32TaskQueue& operator=(const Win32TaskQueue&) = delete;

  /** Any thread. Tasks still queued when the queue ends are dropped. */
  void post(std::function<void()> task);

 private:
  Win32TaskQueue() = default;
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void run();

  HWND hwnd_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wake_posted_ = false;  // one wake-up message at a time runs everything queued by then
};

}  // namespace paneloom::platform::window

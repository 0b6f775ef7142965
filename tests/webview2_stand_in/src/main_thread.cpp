/*
 * Runs tasks posted from any thread on the one thread that made a message-only window. Each task
 * is a heap-allocated std::function whose pointer travels in a private message's LPARAM. The
 * window procedure runs the task and frees it. adopt_main_thread must run before any post, or
 * PostMessageW has no window and the task is dropped.
 */
#include "main_thread.h"

#include <windows.h>

#include <atomic>

namespace paneloom::webview2_stand_in {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
std::atomic<HWND> window{nullptr};

LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunTask) return DefWindowProcW(handle, message, wparam, lparam);
  // The pointer came from post_to_main_thread, and the task is deleted only after it has run.
  auto* task = reinterpret_cast<std::function<void()>*>(lparam);
  (*task)();
  delete task;
  return 0;
}

}  // namespace

bool adopt_main_thread() {
  // Once a window exists, later calls keep it, even from another thread.
  if (window.load() != nullptr) return true;
  WNDCLASSW type{};
  type.lpfnWndProc = window_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"PaneloomWebView2StandIn";
  RegisterClassW(&type);
  // HWND_MESSAGE makes the window invisible and message-only. Its messages still go to the loop of
  // the thread that called this.
  window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                           nullptr);
  return window.load() != nullptr;
}

void post_to_main_thread(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  // When the post fails, the task is freed here and never runs.
  if (!PostMessageW(window.load(), kRunTask, 0, reinterpret_cast<LPARAM>(held))) delete held;
}

}  // namespace paneloom::webview2_stand_in

/*
 * Lets any thread hand closures to the main thread. post appends a task under a mutex and sends at
 * most one wake-up message to a message-only window. That window's procedure, run by the main
 * thread's message loop, takes the whole queue and runs it. The procedure finds its queue through
 * GWLP_USERDATA, which is set after the window is made and cleared before it is destroyed.
 */
#include "platform/window/win32_task_queue.h"

#include "platform/os/os_error.h"

namespace paneloom::platform::window {

namespace {

constexpr wchar_t kQueueClass[] = L"PaneloomTaskQueue";
constexpr UINT kRunTasks = WM_APP + 1;

}  // namespace

Result<std::unique_ptr<Win32TaskQueue>> Win32TaskQueue::create() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kQueueClass;
  window_class.lpfnWndProc = &Win32TaskQueue::window_procedure;
  // A second queue in the same process reuses the class that the first one registered.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return Err{"cannot register the task queue's class: " +
               platform::os::os_error_text(static_cast<int>(GetLastError()))};
  std::unique_ptr<Win32TaskQueue> self(new Win32TaskQueue());
  self->hwnd_ = CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (self->hwnd_ == nullptr)
    return Err{"cannot create the task queue's window: " +
               platform::os::os_error_text(static_cast<int>(GetLastError()))};
  // Until this pointer is stored, a wake-up that reaches the procedure finds no queue and is
  // ignored.
  SetWindowLongPtrW(self->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  return self;
}

Win32TaskQueue::~Win32TaskQueue() {
  if (hwnd_ == nullptr) return;
  // The pointer is cleared before the window goes, so from here on the procedure finds no queue to
  // run.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

void Win32TaskQueue::post(std::function<void()> task) {
  const std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // A wake-up that is already waiting will run this task too. If PostMessageW fails, the flag
  // stays false and the next post tries again.
  if (wake_posted_) return;
  wake_posted_ = PostMessageW(hwnd_, kRunTasks, 0, 0) != FALSE;
}

void Win32TaskQueue::run() {
  std::deque<std::function<void()>> tasks;
  {
    const std::lock_guard lock(mutex_);
    // Tasks run outside the lock, so a task may post more. Those tasks go into the emptied tasks_
    // and get a new wake-up rather than running in this pass.
    tasks.swap(tasks_);
    wake_posted_ = false;
  }
  for (auto& task : tasks) task();
}

LRESULT CALLBACK Win32TaskQueue::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasks) {
    if (auto* self = reinterpret_cast<Win32TaskQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->run();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace paneloom::platform::window

#include <windows.h>

#include "platform/os/os_error.h"
#include "platform/os/thread.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_text.h"

// Exported by kernel32 since Windows 10 1607; mingw-w64's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI SetThreadDescription(HANDLE thread, PCWSTR description);

namespace paneloom::os {

namespace {

struct ThreadStart {
  std::wstring name;
  const std::function<void()>* body;
};

DWORD WINAPI thread_main(void* data) {
  const auto& start = *static_cast<ThreadStart*>(data);
  ::SetThreadDescription(::GetCurrentThread(), start.name.c_str());
  (*start.body)();
  return 0;
}

DWORD WINAPI detached_main(void* data) {
  const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(data));
  body->run();
  return 0;
}

}  // namespace

Status run_on_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body) {
  ThreadStart start{to_utf16(name).value_or(L""), &body};
  // The size is the stack's reserve, as the linker's default for the main thread is.
  const UniqueHandle thread(
      ::CreateThread(nullptr, stack_bytes, &thread_main, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread.valid()) return os_error(static_cast<int>(::GetLastError()));
  // The thread only reads `start` and `body`, both alive until it has ended here.
  ::WaitForSingleObject(thread.get(), INFINITE);
  return ok_status();
}

Status start_detached_thread(std::size_t stack_bytes, std::unique_ptr<ThreadBody> body) {
  // The thread owns the body once it has started; its handle is closed at once.
  const UniqueHandle thread(::CreateThread(nullptr, stack_bytes, &detached_main, body.get(),
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread.valid()) return os_error(static_cast<int>(::GetLastError()));
  body.release();
  return ok_status();
}

}  // namespace paneloom::os

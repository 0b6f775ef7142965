#include <windows.h>

#include "platform/os/os_error.h"
#include "platform/os/thread.h"
#include "platform/os/win32_handle.h"
#include "platform/os/win32_text.h"

namespace paneloom::platform::os {

namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Exported by kernel32 only since Windows 10 1607, so looked up here: an import would keep the
// program from loading on older systems, before it could say what they lack.
SetThreadDescriptionFunction set_thread_description() {
  static const auto function = reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  return function;
}

struct ThreadStart {
  std::wstring name;
  const std::function<void()>* body;
};

DWORD WINAPI thread_main(void* data) {
  const auto& start = *static_cast<ThreadStart*>(data);
  if (const auto describe = set_thread_description()) describe(::GetCurrentThread(), start.name.c_str());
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

}  // namespace paneloom::platform::os

#include "platform/pty/win32_console_functions.h"

namespace paneloom::platform::pty {
namespace {

template <class Function>
void find(HMODULE module, const char* name, Function& into) {
  // Through the generic function type, which the compiler accepts converting to any other.
  into = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

PseudoConsoleFunctions functions_of(HMODULE module) {
  PseudoConsoleFunctions functions;
  if (!module) return functions;
  find(module, "CreatePseudoConsole", functions.create);
  find(module, "ResizePseudoConsole", functions.resize);
  find(module, "ClosePseudoConsole", functions.close);
  return functions;
}

}  // namespace

PseudoConsoleFunctions load_pseudo_console_functions(const wchar_t* library) {
  DWORD previous_mode = 0;
  const bool mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
  // Only from the program's own folder: the usual search takes the current folder and PATH too,
  // where anyone could plant a library that would then run inside the host.
  HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (mode_set) ::SetThreadErrorMode(previous_mode, nullptr);
  PseudoConsoleFunctions functions = functions_of(module);
  if (functions.complete()) return functions;
  if (module) ::FreeLibrary(module);
  return {};
}

const PseudoConsoleFunctions& pseudo_console_functions() {
  static const PseudoConsoleFunctions functions = [] {
    if (auto newer = load_pseudo_console_functions(L"conpty.dll"); newer.complete()) return newer;
    return functions_of(::GetModuleHandleW(L"kernel32.dll"));
  }();
  return functions;
}

}  // namespace paneloom::platform::pty

#pragma once
// The three pseudo-console functions, from a newer conpty.dll beside the program when one is there,
// else from the system.
#include <windows.h>

namespace paneloom::platform::pty {

// The Windows SDK names the console-creation flags beyond the first; mingw-w64 has only that one.
inline constexpr DWORD PSEUDOCONSOLE_RESIZE_QUIRK = 0x2;
inline constexpr DWORD PSEUDOCONSOLE_WIN32_INPUT_MODE = 0x4;

struct PseudoConsoleFunctions {
  HRESULT(WINAPI* create)(COORD, HANDLE, HANDLE, DWORD, HPCON*) = nullptr;
  HRESULT(WINAPI* resize)(HPCON, COORD) = nullptr;
  void(WINAPI* close)(HPCON) = nullptr;

  bool complete() const { return create && resize && close; }
};

/**
 * The library's three functions when it loads from the program's own folder (without error dialogs)
 * and has all three, else none.
 */
PseudoConsoleFunctions load_pseudo_console_functions(const wchar_t* library);

/** Looked up once: conpty.dll's when complete, else kernel32's (none on systems before them). */
const PseudoConsoleFunctions& pseudo_console_functions();

}  // namespace paneloom::platform::pty

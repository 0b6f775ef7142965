// The Windows program's entry: a GUI program, so no console opens with its window.
#include <windows.h>

#include "lib/run/process_entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return paneloom::lib::run::process_entry(0, nullptr);
}

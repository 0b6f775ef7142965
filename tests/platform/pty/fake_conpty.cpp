// A stand-in for conpty.dll: its console creation answers with a mark the tests look for. Built
// with PANELOOM_FAKE_CONPTY_PARTIAL it lacks the resize function. No system header: these names
// would clash with the system's own declarations.
extern "C" {

__declspec(dllexport) long CreatePseudoConsole(unsigned int, void*, void*, unsigned long, void** console) {
  *console = nullptr;
  return 0x20000017;
}

#ifndef PANELOOM_FAKE_CONPTY_PARTIAL
__declspec(dllexport) long ResizePseudoConsole(void*, unsigned int) { return 0; }
#endif

__declspec(dllexport) void ClosePseudoConsole(void*) {}
}

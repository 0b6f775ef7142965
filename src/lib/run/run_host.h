#pragma once
// The host's run sequence, from the process entry to the window shell's event loop.

namespace paneloom {

/** Builds and runs the application; does not return. Failures end the process with exit code 101. */
[[noreturn]] void run_host();

}  // namespace paneloom

#pragma once
// Settings that the web engine reads only from its environment, when its processes start:
// - The script engine sizes its heap from the machine's memory. Sized as for a small machine it
//   collects sooner: during a flood of output the web process stayed about 200 MiB smaller and
//   `cat` ran twice as fast (fewer fresh pages to fault in).
// - The page is painted on the processor, not through GL: where GL is software (as on machines
//   without a graphics card) that is as fast and keeps about 45 MiB less in the web process.
// They stay in the host's environment for every web process, a restarted one too; shells started
// later never get them.

namespace paneloom::platform::window {

/** Sets each variable the user's environment does not give. Before any other thread starts. */
void tune_web_processes();

}  // namespace paneloom::platform::window

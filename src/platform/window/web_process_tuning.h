#pragma once
// Settings that the web engine reads only from its environment, when its processes start:
// - The script engine sizes its heap from the machine's memory. Sized as for a small machine it
//   collects sooner: during a flood of output the web process stayed about 200 MiB smaller and
//   `cat` ran twice as fast (fewer fresh pages to fault in).
// - The page is painted on the processor, not through GL: where GL is software (as on machines
//   without a graphics card) that is as fast and keeps about 45 MiB less in the web process.
// The variables are there only until the page has loaded: shells started later must not inherit them.

#include <string>
#include <vector>

namespace paneloom::window {

class WebProcessTuning {
 public:
  /** Sets each variable, unless the user's environment already gives it. */
  WebProcessTuning();
  ~WebProcessTuning() { end(); }
  WebProcessTuning(const WebProcessTuning&) = delete;
  WebProcessTuning& operator=(const WebProcessTuning&) = delete;

  /** The web process has started: the environment is as it was again. */
  void end();

 private:
  std::vector<std::string> set_;  // the names this set, to unset
};

}  // namespace paneloom::window

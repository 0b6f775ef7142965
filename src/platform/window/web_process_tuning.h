#pragma once
// The web process's script engine sizes its heap from the machine's memory. Sized as for a small
// machine it collects sooner: during a flood of output the web process stayed about 200 MiB smaller
// and `cat` ran twice as fast (fewer fresh pages to fault in). The engine reads that size from its
// environment when the process starts, so the variable is there only until the page has loaded:
// shells started later must not inherit it.

namespace paneloom::window {

class WebProcessTuning {
 public:
  /** Sets the engine's memory size, unless the user's environment already gives one. */
  WebProcessTuning();
  ~WebProcessTuning() { end(); }
  WebProcessTuning(const WebProcessTuning&) = delete;
  WebProcessTuning& operator=(const WebProcessTuning&) = delete;

  /** The web process has started: the environment is as it was again. */
  void end();

 private:
  bool set_ = false;
};

}  // namespace paneloom::window

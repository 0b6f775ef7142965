#pragma once
// The host's one piece of managed state: one terminal session per pane id, under one lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "pty/spawn_opts.h"
#include "shell/output_channel.h"

namespace paneloom::pty {

class PtyManager {
 public:
  PtyManager();
  ~PtyManager();
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;

  /**
   * Starts the shell in a console of `cols` x `rows` (0 meaning 80 and 24) and its output pump and
   * exit watcher, which send on `on_output`. A session already stored for the pane is replaced and
   * ended as `kill` ends it: no pane is left to show it. On failure nothing is started and the
   * stored session stays.
   */
  Status spawn(std::string pane_id, SpawnOpts opts, shell::OutputChannelPtr on_output);

  /**
   * Hands the bytes to the pane's console without waiting for it on the calling thread; `done` is
   * called exactly once (possibly on another thread) when they were all accepted, or with the error.
   * A pane's writes reach its console whole and in call order. "pane not found" is answered at once;
   * writes still waiting when the session is freed are answered with the cancel text.
   */
  void write(std::string pane_id, std::string data, std::function<void(Status)> done);

  /** A 0 dimension is refused with the console's text and the size kept. */
  Status resize(const std::string& pane_id, std::uint16_t cols, std::uint16_t rows);

  /** Ends the shell (its exit still comes, with code 1) and frees the session; unknown ids do nothing. */
  void kill(const std::string& pane_id);

  /** Ends every session as `kill` does: the page that showed them is gone. */
  void kill_all();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace paneloom::pty

#pragma once
// The host's one piece of managed state: one terminal session per pane id, under one lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lib/result.h"
#include "platform/window/output_channel.h"
#include "pty/spawn_opts.h"

namespace paneloom::pty {

class PtyManager {
 public:
  PtyManager();
  ~PtyManager();
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;

  Status spawn(std::string pane_id, SpawnOpts opts, window::OutputChannelPtr on_output);

  /**
   * Hands the bytes to the pane's console without waiting for it on the calling thread; `done` is
   * called exactly once (possibly on another thread) when they were all accepted, or with the error.
   */
  void write(std::string pane_id, std::string data, std::function<void(Status)> done);

  Status resize(const std::string& pane_id, std::uint16_t cols, std::uint16_t rows);

  void kill(const std::string& pane_id);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace paneloom::pty

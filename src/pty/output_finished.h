#pragma once
// Set by a session's output pump when it has sent its last message, so that the exit watcher can
// send the exit after the shell's last output.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace paneloom::pty {

class OutputFinished {
 public:
  void set() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  /** True once set; false when `timeout` passed first. */
  bool wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return finished_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
};

}  // namespace paneloom::pty

#pragma once
// An output channel that keeps every message, for tests; it can be closed to act as a page that is gone.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/output_channel.h"

namespace paneloom::testing {

class RecordingChannel : public shell::OutputChannel {
 public:
  explicit RecordingChannel(std::uint64_t id = 1) : id_(id) {}

  bool send(std::string message) override {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    messages_.push_back(std::move(message));
    changed_.notify_all();
    return true;
  }

  std::uint64_t id() const override { return id_; }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  /** Waits until `done(messages)` holds; false when it did not within the timeout. */
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
  }

 private:
  const std::uint64_t id_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> messages_;
  bool closed_ = false;
};

}  // namespace paneloom::testing

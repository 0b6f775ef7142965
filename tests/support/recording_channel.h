#pragma once
// An output channel that keeps every message, for tests. It can be closed to act as a page that is
// gone, or gated to act as a page that has fallen behind.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <source_location>
#include <string>
#include <vector>

#include "shell/output_channel.h"
#include "shell/page_script.h"
#include "support/eventually.h"

namespace paneloom::testing {

class RecordingChannel : public shell::OutputChannel {
 public:
  /** Sends block once this many messages went through, until `open()`. */
  struct Gate {
    std::size_t open_sends;
  };

  explicit RecordingChannel(std::uint64_t id = 1) : id_(id) {}
  RecordingChannel(Gate gate, std::uint64_t id) : id_(id), open_sends_(gate.open_sends) {}

  /** Kept as the carriage's JSON text (see js_bytes_message). */
  bool send_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                       std::string_view suffix) override {
    return send(shell::js_bytes_message(prefix, bytes, suffix));
  }

  bool send(std::string message) override {
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    ++started_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kWaitLimit, [&] { return open_ || messages_.size() < open_sends_; }))
      ADD_FAILURE() << "a gated send waited " << kWaitLimit.count() << " ms for the gate to open, in vain";
    messages_.push_back(std::move(message));
    changed_.notify_all();
    return true;
  }

  std::uint64_t id() const override { return id_; }

  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

  /** Lets every send through from now on. */
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  /** Sends begun, one still held at the gate included. */
  std::size_t started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }

  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  /** Waits until `done(messages)` holds; a failure, with the messages so far, when it did not in time. */
  ::testing::AssertionResult wait_until(const std::function<bool(const std::vector<std::string>&)>& done,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10),
                                        std::source_location where = std::source_location::current()) const {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, limit, [&] { return done(messages_); })) return ::testing::AssertionSuccess();
    auto failure = waited_in_vain(limit, "the messages to hold", where);
    failure << "; " << messages_.size() << " came, the last of them:";
    for (std::size_t i = messages_.size() > 10 ? messages_.size() - 10 : 0; i < messages_.size(); ++i)
      failure << "\n  " << messages_[i].substr(0, 200);
    return failure;
  }

 private:
  const std::uint64_t id_;
  const std::size_t open_sends_ = std::numeric_limits<std::size_t>::max();
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> messages_;
  std::size_t started_ = 0;
  bool closed_ = false;
  bool open_ = false;
};

}  // namespace paneloom::testing

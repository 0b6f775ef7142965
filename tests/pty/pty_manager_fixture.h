#pragma once
// A PTY manager whose panes are killed when the test ends, with recording channels and answered writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "pty/pty_manager.h"
#include "support/recording_channel.h"

namespace paneloom::testing {

class PtyManagerFixture : public ::testing::Test {
 protected:
  ~PtyManagerFixture() override {
    for (const auto& pane : panes_) manager_.kill(pane);
  }

  std::shared_ptr<RecordingChannel> spawn(const std::string& pane, pty::SpawnOpts opts) {
    panes_.push_back(pane);
    auto channel = std::make_shared<RecordingChannel>(++channels_);
    every_channel().push_back(channel);
    const Status status = manager_.spawn(pane, std::move(opts), channel);
    EXPECT_TRUE(status.ok()) << status.error();
    return channel;
  }

  /** Starts a write; the future gets its answer. */
  std::future<Status> write_async(const std::string& pane, std::string data) {
    auto answer = std::make_shared<std::promise<Status>>();
    auto future = answer->get_future();
    manager_.write(pane, std::move(data), [answer](Status status) { answer->set_value(std::move(status)); });
    return future;
  }

  /** A write's answer, or a failure when none came within the time. */
  Status write(const std::string& pane, std::string data,
               std::chrono::seconds within = std::chrono::seconds(10)) {
    auto future = write_async(pane, std::move(data));
    if (future.wait_for(within) != std::future_status::ready) return Err{"write not answered"};
    return future.get();
  }

  /**
   * Whether the sessions of every earlier test have let go of their channels: their threads have
   * ended, so they hold no descriptor any more.
   */
  bool earlier_sessions_let_go() const {
    return std::all_of(every_channel().begin(),
                       every_channel().end() - static_cast<std::ptrdiff_t>(panes_.size()),
                       [](const auto& channel) { return channel.expired(); });
  }

  pty::PtyManager manager_;
  std::vector<std::string> panes_;
  std::uint64_t channels_ = 0;

 private:
  // The channels of every test so far in this process.
  static std::vector<std::weak_ptr<RecordingChannel>>& every_channel() {
    static std::vector<std::weak_ptr<RecordingChannel>> channels;
    return channels;
  }
};

}  // namespace paneloom::testing

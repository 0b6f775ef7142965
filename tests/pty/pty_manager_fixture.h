#pragma once
// A PTY manager whose panes are killed when the test ends, with recording channels and answered writes.
#include <gtest/gtest.h>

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

  pty::PtyManager manager_;
  std::vector<std::string> panes_;
  std::uint64_t channels_ = 0;
};

}  // namespace paneloom::testing

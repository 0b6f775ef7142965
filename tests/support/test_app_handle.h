#pragma once
// An application handle without a window: channels are recording channels made on first use.
#include <map>
#include <memory>
#include <mutex>

#include "shell/app_handle.h"
#include "support/recording_channel.h"

namespace paneloom::testing {

class TestAppHandle : public shell::AppHandle {
 public:
  shell::ManagedState& state() override { return state_; }

  shell::OutputChannelPtr channel(std::uint64_t id) override { return recording_channel(id); }

  std::shared_ptr<RecordingChannel> recording_channel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // For a new id, operator[] inserts an empty pointer that the next line fills. The lock makes
    // two threads asking for the same id share one channel.
    auto& channel = channels_[id];
    if (!channel) channel = std::make_shared<RecordingChannel>(id);
    return channel;
  }

  const std::string& identifier() const override { return identifier_; }

 private:
  shell::ManagedState state_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<RecordingChannel>> channels_;
  std::string identifier_ = "com.tavic.paneloom";
};

}  // namespace paneloom::testing

#pragma once
// The application handle commands receive: the managed state and the current page's channels.
#include <memory>
#include <string>

#include "shell/app_handle.h"
#include "shell/channel_hub.h"

namespace paneloom::shell {

class ShellAppHandle final : public AppHandle {
 public:
  ShellAppHandle(std::shared_ptr<ManagedState> state, ChannelHub& channels, std::string identifier)
      : state_(std::move(state)), channels_(channels), identifier_(std::move(identifier)) {}

  ManagedState& state() override { return *state_; }
  OutputChannelPtr channel(std::uint64_t id) override { return channels_.channel(id); }
  const std::string& identifier() const override { return identifier_; }

 private:
  const std::shared_ptr<ManagedState> state_;
  ChannelHub& channels_;
  const std::string identifier_;
};

}  // namespace paneloom::shell

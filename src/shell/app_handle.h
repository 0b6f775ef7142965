#pragma once
// What a command reaches of the window shell through the web view that sent it.
#include <cstdint>
#include <string>

#include "shell/managed_state.h"
#include "shell/output_channel.h"

namespace paneloom::shell {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual ManagedState& state() = 0;

  /** The sending side of the channel the page created under this id. */
  virtual OutputChannelPtr channel(std::uint64_t id) = 0;

  /** The declared application identifier ("com.tavic.paneloom"). */
  virtual const std::string& identifier() const = 0;
};

}  // namespace paneloom::shell

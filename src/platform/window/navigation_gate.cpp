/*
 * Counts start-up scripts still awaiting confirmation and holds back loads until that count
 * reaches zero. Only the latest held address is kept, and one refused script blocks every later
 * load.
 */
#include "platform/window/navigation_gate.h"

#include <utility>

namespace paneloom::platform::window {

std::optional<std::string> NavigationGate::script_confirmed(bool installed) {
  // A confirmation beyond those asked for leaves the count at zero instead of going negative.
  if (awaited_ > 0) --awaited_;
  if (!installed) refused_ = true;
  if (refused_) {
    waiting_.reset();
    return std::nullopt;
  }
  if (awaited_ > 0) return std::nullopt;
  // Hands back the held address and clears it, or nullopt when nothing was held.
  return std::exchange(waiting_, std::nullopt);
}

std::optional<std::string> NavigationGate::navigate(std::string address) {
  if (refused_) return std::nullopt;
  if (awaited_ == 0) return address;
  waiting_ = std::move(address);
  return std::nullopt;
}

}  // namespace paneloom::platform::window

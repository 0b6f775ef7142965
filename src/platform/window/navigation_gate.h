#pragma once
// A web view runs a start-up script in every new document only once the engine has confirmed it,
// and the page is nothing without its bridge: so a load waits until every script asked for is in
// place, and none happens once one could not be put there.
#include <optional>
#include <string>

namespace paneloom::platform::window {

class NavigationGate {
 public:
  /** A start-up script was handed to the engine; loads wait for its confirmation. */
  void script_asked() { ++awaited_; }

  /**
   * The engine confirmed a script (`installed`) or refused it. Gives the address to load now: the
   * latest one asked for, once nothing is awaited any more and nothing was refused.
   */
  std::optional<std::string> script_confirmed(bool installed);

  /** A load is asked for: given back to be loaded now, or kept (only the latest) until it may be. */
  std::optional<std::string> navigate(std::string address);

  /** A script was refused: the page could not work, and nothing is loaded. */
  bool refused() const { return refused_; }

  /** A new view: its scripts are asked for again, and nothing of the old one's waits. */
  void reset() { *this = NavigationGate(); }

 private:
  int awaited_ = 0;
  bool refused_ = false;
  std::optional<std::string> waiting_;
};

}  // namespace paneloom::platform::window

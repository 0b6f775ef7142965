#pragma once
// The line to the engine, the Linux process that drives the browser: JSON lines both ways over TCP on
// 127.0.0.1. What arrives is handled on the main thread, from its message loop.
#include <winsock2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace paneloom::webview2_stand_in {

using nlohmann::json;

/** The engine's port from PANELOOM_WEBVIEW2_STAND_IN_PORT; none means no runtime is installed. */
std::optional<std::uint16_t> engine_port();

class EngineLink : public std::enable_shared_from_this<EngineLink> {
 public:
  /** Connects and starts reading; the failure's HRESULT when the engine cannot be reached. */
  static std::shared_ptr<EngineLink> connect(std::uint16_t port, HRESULT* failure);
  ~EngineLink();

  /** Sends one message; from any thread. */
  void send(const json& message);
  /**
   * Sends `message` with a fresh "id"; `reply` runs on the main thread with the engine's answer, or
   * with {"lost": true} once the engine is gone.
   */
  void request(json message, std::function<void(const json&)> reply);
  /** Where the events of view `view` go (on the main thread); an empty handler forgets the view. */
  void route_events(std::int64_t view, std::function<void(const json&)> handler);
  bool lost() const { return lost_; }

 private:
  explicit EngineLink(SOCKET socket) : socket_(socket) {}
  void read_lines();
  void dispatch(const json& message);
  void end();

  SOCKET socket_;
  std::mutex send_lock_;
  bool lost_ = false;
  std::int64_t next_id_ = 1;
  std::map<std::int64_t, std::function<void(const json&)>> pending_;
  std::map<std::int64_t, std::function<void(const json&)>> views_;
};

/** Adds `entry` to the engine's record of what the program did (settings, focus, misses…). */
void record(json entry);

}  // namespace paneloom::webview2_stand_in

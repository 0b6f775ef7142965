#pragma once
// How many bytes a channel may have in flight: about what the page handles in `drain_time`, so that
// output still on its way when a shell stops (Ctrl+C) is drawn that soon, whether the page takes
// plain text quickly or line feeds slowly; never more than the memory bound. On top of that comes
// what the page handles while a message travels to it and its acknowledgement back: without it, once
// the way there and back takes longer than the drain time (a busy machine), the page waits for
// output, the rate it shows drops with it, and the window shrinks to its least.
#include <chrono>
#include <cstddef>
#include <optional>

namespace paneloom::shell {

struct DrainLimits {
  std::size_t min_bytes;
  std::size_t max_bytes;
  std::chrono::steady_clock::duration drain_time;
};

class DrainWindow {
 public:
  using Clock = std::chrono::steady_clock;

  /** Starts small; a busy page soon widens it. `min_bytes` above `max_bytes` yields to it. */
  explicit DrainWindow(DrainLimits limits);

  std::size_t bytes() const { return bytes_; }

  /** A sender found the window full: the page, not the producer, sets the pace now. */
  void held() { held_ = true; }

  /**
   * A message that reached the page when it had nothing else to handle was acknowledged
   * `round_trip` after it was sent: the way there and back, with none of the page's backlog in it.
   */
  void idle_round_trip(Clock::duration round_trip);

  /**
   * The page handled `count` bytes by `now`. Once a measuring span has passed in which the page
   * set the pace, the window becomes its rate times the drain time and the shortest idle round
   * trip of the latest span that had one (at most four drain times).
   */
  void acknowledged(std::size_t count, Clock::time_point now);

 private:
  const DrainLimits limits_;
  std::size_t bytes_;
  bool held_ = false;
  bool measuring_ = false;
  Clock::time_point span_start_{};
  std::size_t span_bytes_ = 0;
  std::optional<Clock::duration> span_round_trip_;
  Clock::duration round_trip_{};
};

}  // namespace paneloom::shell

#include "shell/drain_window.h"

#include <algorithm>

namespace paneloom::shell {

namespace {

// Long enough to hold several acknowledgements, short enough to follow a change of output.
constexpr auto kSpan = std::chrono::milliseconds(25);
// An idle round trip counts for at most this many drain times.
constexpr int kLongestRoundTrips = 4;

}  // namespace

DrainWindow::DrainWindow(DrainLimits limits)
    : limits_(limits), bytes_(std::min(limits.min_bytes, limits.max_bytes)) {}

void DrainWindow::idle_round_trip(Clock::duration round_trip) {
  // A page that froze for a while says nothing of the way there and back.
  const auto bounded = std::min(round_trip, kLongestRoundTrips * limits_.drain_time);
  span_round_trip_ = span_round_trip_ ? std::min(*span_round_trip_, bounded) : bounded;
}

void DrainWindow::acknowledged(std::size_t count, Clock::time_point now) {
  if (!measuring_) {
    measuring_ = true;
    span_start_ = now;
    span_bytes_ = 0;
    held_ = false;
    return;
  }
  span_bytes_ += count;
  const auto span = now - span_start_;
  if (span < kSpan) return;
  if (span_round_trip_) round_trip_ = *span_round_trip_;
  span_round_trip_.reset();
  if (held_) {
    const double per_drain = static_cast<double>(span_bytes_) *
                             static_cast<double>((limits_.drain_time + round_trip_).count()) /
                             static_cast<double>(span.count());
    const auto low = std::min(limits_.min_bytes, limits_.max_bytes);
    bytes_ = static_cast<std::size_t>(
        std::clamp(per_drain, static_cast<double>(low), static_cast<double>(limits_.max_bytes)));
  }
  span_start_ = now;
  span_bytes_ = 0;
  held_ = false;
}

}  // namespace paneloom::shell

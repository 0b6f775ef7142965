#include "shell/drain_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace paneloom::shell {
namespace {

using namespace std::chrono_literals;
using Clock = DrainWindow::Clock;

constexpr DrainLimits kLimits{.min_bytes = 1000, .max_bytes = 1'000'000, .drain_time = 80ms};

// One measuring span: the page handles `bytes` in `span`, with a sender held or not.
void span_of(DrainWindow& window, Clock::time_point& now, std::size_t bytes, Clock::duration span,
             bool held = true) {
  if (held) window.held();
  now += span;
  window.acknowledged(bytes, now);
}

DrainWindow started(Clock::time_point now, DrainLimits limits = kLimits) {
  DrainWindow window(limits);
  window.acknowledged(0, now);
  return window;
}

TEST(DrainWindow, starts_at_its_least_and_a_least_above_the_bound_yields_to_the_bound) {
  EXPECT_EQ(DrainWindow(kLimits).bytes(), 1000u);
  EXPECT_EQ(DrainWindow({.min_bytes = 5000, .max_bytes = 64, .drain_time = 80ms}).bytes(), 64u);
}

TEST(DrainWindow, a_page_that_sets_the_pace_gets_what_it_handles_in_the_drain_time) {
  const struct {
    std::size_t bytes;
    Clock::duration span;
    std::size_t window;
  } cases[] = {
      {5'000, 25ms, 16'000},           // 200 bytes a millisecond
      {100'000, 40ms, 200'000},        // 2,500 bytes a millisecond
      {10, 30ms, 1'000},               // a page that crawls keeps the least
      {100'000'000, 25ms, 1'000'000},  // a page that races stops at the bound
  };
  for (const auto& c : cases) {
    auto now = Clock::time_point{} + 1s;
    auto window = started(now);
    span_of(window, now, c.bytes, c.span);
    EXPECT_EQ(window.bytes(), c.window) << c.bytes << " bytes";
  }
}

TEST(DrainWindow, a_producer_slower_than_the_page_leaves_the_window_as_it_is) {
  auto now = Clock::time_point{} + 1s;
  auto window = started(now);
  span_of(window, now, 100'000, 40ms);
  ASSERT_EQ(window.bytes(), 200'000u);
  span_of(window, now, 10, 40ms, /*held=*/false);
  EXPECT_EQ(window.bytes(), 200'000u);
}

TEST(DrainWindow, acknowledgements_within_a_span_add_up_before_the_window_changes) {
  auto now = Clock::time_point{} + 1s;
  auto window = started(now);
  window.held();
  for (int i = 0; i < 4; ++i) {
    now += 5ms;
    window.acknowledged(1'000, now);
    EXPECT_EQ(window.bytes(), 1000u) << "no change before the span ends";
  }
  now += 5ms;
  window.acknowledged(1'000, now);  // 5,000 bytes in 25 ms
  EXPECT_EQ(window.bytes(), 16'000u);
}

TEST(DrainWindow, a_window_that_starves_a_fast_page_widens_until_the_page_sets_the_pace) {
  // The page handles 10,000 bytes a millisecond, but each window's worth comes back 25 ms later.
  auto now = Clock::time_point{} + 1s;
  auto window = started(now);
  for (int span = 0; span < 12; ++span) {
    const std::size_t handled = std::min<std::size_t>(window.bytes(), 10'000 * 25);
    span_of(window, now, handled, 25ms);
  }
  EXPECT_EQ(window.bytes(), 800'000u);
}

TEST(DrainWindow, the_way_to_the_page_and_back_is_added_to_the_drain_time) {
  const struct {
    const char* what;
    std::vector<Clock::duration> round_trips;
    std::size_t window;
  } cases[] = {
      {"no idle round trip yet", {}, 80'000},
      {"one of 40 ms", {40ms}, 120'000},
      {"the shortest of a span counts", {60ms, 20ms, 40ms}, 100'000},
      {"at most four drain times", {900ms}, 400'000},
  };
  for (const auto& c : cases) {
    auto now = Clock::time_point{} + 1s;
    auto window = started(now);
    for (const auto round_trip : c.round_trips) window.idle_round_trip(round_trip);
    span_of(window, now, 40'000, 40ms);  // 1,000 bytes a millisecond
    EXPECT_EQ(window.bytes(), c.window) << c.what;
  }
}

TEST(DrainWindow, a_round_trip_holds_for_later_spans_until_a_span_measures_another) {
  auto now = Clock::time_point{} + 1s;
  auto window = started(now);
  window.idle_round_trip(40ms);
  span_of(window, now, 100'000, 40ms);
  span_of(window, now, 100'000, 40ms);
  EXPECT_EQ(window.bytes(), 300'000u);
  window.idle_round_trip(0ms);
  span_of(window, now, 100'000, 40ms);
  EXPECT_EQ(window.bytes(), 200'000u);
}

// A page that handles 5,000 bytes a millisecond behind a way there and back of 100 ms (50 ms each
// way, longer than the drain time), fed 8,000-byte messages by a producer that is always ahead, in steps of a millisecond, with
// the hub's part played here: a message sent while nothing is unacknowledged reports its round trip.
// Returns the bytes the page handled in the second second.
std::size_t page_bytes_in_the_second_second(bool report_round_trips) {
  constexpr std::size_t kRate = 5'000;
  constexpr std::size_t kMessage = 8'000;
  constexpr auto kOneWay = 50ms;
  struct Message {
    Clock::time_point sent;
    Clock::time_point arrives;
    bool into_idle_page;
    std::size_t left = kMessage;
  };
  auto now = Clock::time_point{} + 1s;
  DrainWindow window(DrainLimits{.min_bytes = 64'000, .max_bytes = 4'000'000, .drain_time = 80ms});
  std::deque<Message> unacknowledged;  // oldest first; the page handles them in order
  std::deque<std::pair<Clock::time_point, Message>> acks;
  std::size_t in_flight = 0;
  std::size_t handled_late = 0;
  const auto end = now + 2s;
  for (; now < end; now += 1ms) {
    while (!acks.empty() && acks.front().first <= now) {
      const Message message = acks.front().second;
      acks.pop_front();
      if (report_round_trips && message.into_idle_page) window.idle_round_trip(now - message.sent);
      in_flight -= kMessage;
      window.acknowledged(kMessage, now);
    }
    while (in_flight == 0 || in_flight + kMessage <= window.bytes()) {
      unacknowledged.push_back({now, now + kOneWay, in_flight == 0});
      in_flight += kMessage;
    }
    window.held();
    std::size_t budget = kRate;
    while (budget > 0 && !unacknowledged.empty() && unacknowledged.front().arrives <= now) {
      Message& message = unacknowledged.front();
      const std::size_t taken = std::min(budget, message.left);
      message.left -= taken;
      budget -= taken;
      if (now >= end - 1s) handled_late += taken;
      if (message.left == 0) {
        acks.emplace_back(now + kOneWay, message);
        unacknowledged.pop_front();
      }
    }
  }
  return handled_late;
}

TEST(DrainWindow, a_slow_way_to_the_page_no_longer_leaves_the_page_waiting_for_output) {
  const std::size_t page_rate_per_second = 5'000'000;
  EXPECT_GE(page_bytes_in_the_second_second(true), page_rate_per_second * 95 / 100);
  // What the rate alone gives: the window shrinks to its least, and the page mostly waits.
  EXPECT_LT(page_bytes_in_the_second_second(false), page_rate_per_second * 30 / 100);
}

}  // namespace
}  // namespace paneloom::shell

#include "shell/drain_window.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace paneloom::shell

#pragma once
// The one way the suites wait for what another thread or process brings about: polling, with a
// deadline, and a failure that says what was waited for and where.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <thread>

namespace paneloom::testing {

/** Generous, so that a loaded machine (or Wine) is not taken for a fault. */
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

/** Where a wait was called from, as a failure shows it. */
inline std::string wait_place(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line());
}

/** The failure of a wait that ran out: "waited 20000 ms for <what> (file:line)". */
inline ::testing::AssertionResult waited_in_vain(std::chrono::milliseconds limit, const std::string& what,
                                                 const std::source_location& where) {
  return ::testing::AssertionFailure()
         << "waited " << limit.count() << " ms for " << what << " (" << wait_place(where) << "), in vain";
}

/** Polls `done` until it holds; a failure when it did not within `limit`. */
inline ::testing::AssertionResult eventually(const std::function<bool()>& done,
                                             std::chrono::milliseconds limit = kWaitLimit,
                                             std::source_location where = std::source_location::current()) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return waited_in_vain(limit, "the condition", where);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace paneloom::testing

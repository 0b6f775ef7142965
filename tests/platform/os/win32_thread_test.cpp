/*
 * Checks run_on_thread. The body must run on a different thread with at least the requested stack
 * reserve, and the call must wait for it. A thread the system cannot create must give an os error
 * text without running the body. The main thread's own reserve is checked against one MiB.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/os/thread.h"

namespace paneloom::platform::os {
namespace {

TEST(Win32RunOnThread, runs_the_body_on_another_thread_with_the_requested_stack_reserve_and_waits_for_it) {
  // 8 << 20 is 8 MiB. GetCurrentThreadStackLimits gives the reserved range, so high minus low must
  // be at least this.
  constexpr std::size_t kStackBytes = 8u << 20;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  DWORD thread_id = 0;
  const Status started = run_on_thread("app-context", kStackBytes, [&] {
    ::GetCurrentThreadStackLimits(&low, &high);
    thread_id = ::GetCurrentThreadId();
  });
  ASSERT_TRUE(started.ok()) << started.error();
  // thread_id is read right after the call, which relies on run_on_thread having waited for the
  // body.
  EXPECT_NE(thread_id, 0u);
  EXPECT_NE(thread_id, ::GetCurrentThreadId());
  EXPECT_GE(high - low, kStackBytes);
}

TEST(Win32RunOnThread, the_main_thread_keeps_the_default_reserve_of_one_mib) {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ::GetCurrentThreadStackLimits(&low, &high);
  EXPECT_EQ(high - low, 1u << 20);
}

TEST(Win32RunOnThread, a_thread_that_cannot_start_reports_the_systems_error) {
  bool ran = false;
  // A reserve of 1 << 46 bytes (64 TiB) must make thread creation fail.
  const Status started = run_on_thread("too-big", std::size_t{1} << 46, [&] { ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().find(" (os error "), std::string::npos) << started.error();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace paneloom::platform::os

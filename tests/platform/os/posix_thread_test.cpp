/*
 * Tests run_on_thread on Linux. It must run the body on a new thread carrying the given name and
 * at least the requested stack, and return only after the body has finished, so the locals the
 * body wrote can be read afterwards. If the thread cannot start, the system's error text comes
 * back and the body never runs.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/os_error.h"
#include "platform/os/thread.h"

namespace paneloom::platform::os {
namespace {

TEST(RunOnThread, runs_the_body_on_a_named_thread_with_the_requested_stack_and_waits_for_it) {
  // 8u << 20 bytes is 8 MiB.
  constexpr std::size_t kStackBytes = 8u << 20;
  std::size_t stack = 0;
  char name[16] = {};
  bool other_thread = false;
  const Status started = run_on_thread("app-context", kStackBytes, [&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    // gettid equals getpid only on the process's main thread.
    other_thread = gettid() != getpid();
  });
  ASSERT_TRUE(started.ok()) << started.error();
  // At least, not exactly: the system may round the stack size up.
  EXPECT_GE(stack, kStackBytes);
  EXPECT_STREQ(name, "app-context");
  EXPECT_TRUE(other_thread);
}

TEST(RunOnThread, a_thread_that_cannot_start_reports_the_systems_error) {
  bool ran = false;
  // 1 << 46 bytes is 64 TiB, too much to reserve, so thread creation answers EAGAIN.
  const Status started = run_on_thread("too-big", std::size_t{1} << 46, [&] { ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), os_error_text(EAGAIN));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace paneloom::platform::os

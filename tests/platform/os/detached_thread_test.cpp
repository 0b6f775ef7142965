#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/os/thread.h"
#include "thread_stack.h"

namespace paneloom::platform::os {
namespace {

constexpr std::size_t kStackBytes = std::size_t{2} << 20;

// What the detached body saw, shared with the test, which may have returned from the start by then.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  bool may_finish = false;
  bool finished = false;
  std::size_t stack = 0;
  std::thread::id thread;
};

TEST(StartDetachedThread, runs_the_body_on_its_own_thread_with_the_stack_asked_for_without_waiting) {
  auto seen = std::make_shared<Seen>();
  const Status started = start_detached_thread(kStackBytes, [seen] {
    std::unique_lock lock(seen->mutex);
    seen->stack = testing::current_thread_stack_bytes();
    seen->thread = std::this_thread::get_id();
    seen->changed.wait(lock, [&] { return seen->may_finish; });
    seen->finished = true;
    seen->changed.notify_all();
  });
  ASSERT_TRUE(started.ok()) << started.error();
  std::unique_lock lock(seen->mutex);
  // The start came back while the body still waits for this test.
  EXPECT_FALSE(seen->finished);
  seen->may_finish = true;
  seen->changed.notify_all();
  ASSERT_TRUE(seen->changed.wait_for(lock, std::chrono::seconds(30), [&] { return seen->finished; }));
  EXPECT_NE(seen->thread, std::this_thread::get_id());
  EXPECT_GE(seen->stack, kStackBytes);
  // Not the system's default: that is 1 MiB on Windows and 8 MiB on Linux.
  EXPECT_LT(seen->stack, 2 * kStackBytes);
}

TEST(StartDetachedThread, a_thread_that_cannot_start_reports_the_systems_error_and_drops_the_body_unrun) {
  struct Dropped {
    bool* flag;
    ~Dropped() { *flag = true; }
  };
  bool ran = false;
  bool dropped = false;
  const Status started = start_detached_thread(
      std::size_t{1} << 46, [&ran, guard = std::make_shared<Dropped>(&dropped)] { ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().find(" (os error "), std::string::npos) << started.error();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace paneloom::platform::os

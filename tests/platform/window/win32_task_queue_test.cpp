/*
 * Tests Win32TaskQueue, whose create returns a result that may hold an error. post may be called
 * from any thread. Tasks run only when the creating thread pumps its Windows messages, in posting
 * order for each posting thread. Destroying the queue discards tasks that have not yet run.
 */
#include "platform/window/win32_task_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/win32_message_pump.h"

namespace paneloom::platform::window {
namespace {

TEST(Win32TaskQueue, runs_tasks_of_every_thread_on_the_main_thread_in_their_order) {
  auto made = Win32TaskQueue::create();
  ASSERT_TRUE(made.ok()) << made.error();
  auto queue = std::move(made).value();
  // Each task compares its thread with the one that made the queue.
  const DWORD main_thread = GetCurrentThreadId();
  std::vector<std::vector<int>> ran(4);
  int off_main = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i)
        queue->post([&, t, i] {
          if (GetCurrentThreadId() != main_thread) ++off_main;
          ran[t].push_back(i);
        });
    });
  for (auto& thread : threads) thread.join();
  // Nothing runs until the main thread's loop does.
  EXPECT_TRUE(ran[0].empty());
  ASSERT_TRUE(testing::eventually([&] {
    testing::pump_messages();
    return ran[0].size() + ran[1].size() + ran[2].size() + ran[3].size() == 1000;
  })) << "the posted tasks did not all run";
  EXPECT_EQ(off_main, 0);
  for (const auto& one : ran)
    for (int i = 0; i < 250; ++i) EXPECT_EQ(one[static_cast<std::size_t>(i)], i);
}

TEST(Win32TaskQueue, drops_what_is_still_queued_when_it_ends) {
  bool ran = false;
  {
    auto queue = std::move(Win32TaskQueue::create()).value();
    queue->post([&] { ran = true; });
  }
  // Pumps after the queue has ended, so anything left behind has the chance to run, and none must.
  testing::pump_messages_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace paneloom::platform::window

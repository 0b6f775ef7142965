/*
 * Tests `SessionWriter`, which queues writes, each with a `Done` callback, and hands their bytes
 * to an `InputWriter` on a thread of its own. `FakeInput` records the accepted bytes and the
 * writing thread's stack in a shared `Record`. A write that contains "block" is held until
 * `cancel()` runs or the test sets `reading`. `Answers` collects the callbacks' results in the
 * order they arrive, and the test waits on it. Between them the tests check call order, one answer
 * per write, the writer's stack size, cancellation when the writer is freed, and refusal of a
 * write that would pass `kInputQueueLimit`.
 */
#include "pty/session_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/os/os_error.h"
#include "pty/session_threads.h"
#include "pty_test_support.h"
#include "thread_stack.h"

namespace paneloom::pty {
namespace {

// Takes bytes until a write holding "block" arrives; that one waits until it is cancelled.
class FakeInput : public platform::pty::InputWriter {
 public:
  // Shared between the test and the fake so the test can read it after the writer is gone. Every
  // field is guarded by `mutex`.
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::string accepted;
    bool blocked = false;
    bool cancelled = false;
    bool reading = false;         // lets a blocked write through
    std::size_t stack_bytes = 0;  // of the thread that wrote
  };

  explicit FakeInput(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  // A "block" write first tells the test it is blocked, then waits for a cancel or for `reading`.
  // A write made after a cancel, blocked or not, fails with the cancelled text and adds nothing to
  // `accepted`.
  Status write_all(std::string_view bytes) override {
    std::unique_lock lock(record_->mutex);
    record_->stack_bytes = testing::current_thread_stack_bytes();
    if (bytes.find("block") != std::string_view::npos) {
      record_->blocked = true;
      record_->changed.notify_all();
      record_->changed.wait(lock, [&] { return record_->cancelled || record_->reading; });
    }
    if (record_->cancelled) return Err{platform::os::cancelled_error_text()};
    record_->accepted += bytes;
    return ok_status();
  }

  // Wakes a blocked write so that it can return the cancelled error.
  void cancel() override {
    std::lock_guard lock(record_->mutex);
    record_->cancelled = true;
    record_->changed.notify_all();
  }

 private:
  std::shared_ptr<Record> record_;
};

// The answers in the order they came.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, std::string>> list;  // write number, "" for success

  // The callback captures `this`, so `Answers` must outlive every answer. Each test declares it
  // before the writer, so it is destroyed after the writer.
  SessionWriter::Done for_write(int number) {
    return [this, number](Status status) {
      std::lock_guard lock(mutex);
      list.emplace_back(number, status.ok() ? "" : status.error());
      changed.notify_all();
    };
  }

  // Returns true once at least `count` answers have come, or false after ten seconds.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return list.size() >= count; });
  }
};

// Fifty numbered writes and then an empty one, which must also be answered with success. The inner
// scope frees the writer before `accepted` is read.
TEST(SessionWriter, writes_in_call_order_and_answers_each_once) {
  auto record = std::make_shared<FakeInput::Record>();
  Answers answers;
  {
    auto writer = SessionWriter::start(std::make_unique<FakeInput>(record));
    ASSERT_TRUE(writer.ok()) << writer.error();
    for (int i = 0; i < 50; ++i) writer.value().write(std::to_string(i) + ",", answers.for_write(i));
    writer.value().write("", answers.for_write(50));
    ASSERT_TRUE(answers.wait_for(51));
  }
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += std::to_string(i) + ",";
  std::lock_guard lock(record->mutex);
  EXPECT_EQ(record->accepted, expected);
  std::lock_guard answers_lock(answers.mutex);
  ASSERT_EQ(answers.list.size(), 51u);
  // Write i lands at index i, so the answers came in call order, each exactly once.
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(answers.list[i], (std::pair<int, std::string>{i, ""}));
}

TEST(SessionWriter, writes_on_a_stack_of_two_mib) {
  auto record = std::make_shared<FakeInput::Record>();
  Answers answers;
  auto writer = SessionWriter::start(std::make_unique<FakeInput>(record));
  ASSERT_TRUE(writer.ok()) << writer.error();
  writer.value().write("x", answers.for_write(1));
  ASSERT_TRUE(answers.wait_for(1));
  std::lock_guard lock(record->mutex);
  // Neither system's default: 1 MiB on Windows, 8 MiB on Linux.
  EXPECT_GE(record->stack_bytes, kSessionThreadStackBytes);
  EXPECT_LT(record->stack_bytes, 2 * kSessionThreadStackBytes);
}

// "first," is written and "block" stays held. Leaving the scope frees the writer: the held write
// is cancelled, and the queued "after" is answered as cancelled without ever being written.
TEST(SessionWriter, freeing_cancels_a_blocked_write_and_answers_the_queued_ones) {
  auto record = std::make_shared<FakeInput::Record>();
  Answers answers;
  {
    auto writer = SessionWriter::start(std::make_unique<FakeInput>(record));
    ASSERT_TRUE(writer.ok()) << writer.error();
    writer.value().write("first,", answers.for_write(1));
    writer.value().write("block", answers.for_write(2));
    writer.value().write("after", answers.for_write(3));
    std::unique_lock lock(record->mutex);
    // Waiting for `blocked` before the scope ends makes the cancel meet a write that is in
    // progress, not one that is still queued.
    ASSERT_TRUE(record->changed.wait_for(lock, std::chrono::seconds(10), [&] { return record->blocked; }));
  }
  ASSERT_TRUE(answers.wait_for(3));
  const std::string cancelled = platform::os::cancelled_error_text();
  std::lock_guard lock(answers.mutex);
  EXPECT_EQ(answers.list,
            (std::vector<std::pair<int, std::string>>{{1, ""}, {2, cancelled}, {3, cancelled}}));
  std::lock_guard record_lock(record->mutex);
  EXPECT_EQ(record->accepted, "first,");
}

TEST(SessionWriter, write_past_the_limit_is_refused_whole_and_earlier_ones_keep_their_order) {
  auto record = std::make_shared<FakeInput::Record>();
  Answers answers;
  auto writer = SessionWriter::start(std::make_unique<FakeInput>(record));
  ASSERT_TRUE(writer.ok()) << writer.error();
  // Blocked in the console; it counts against the limit until it is written.
  const std::string first = "block" + std::string(kInputQueueLimit / 2 - 5, 'a');
  const std::string second(kInputQueueLimit / 2 - 1, 'b');
  writer.value().write(first, answers.for_write(1));
  writer.value().write(second, answers.for_write(2));
  writer.value().write("cc", answers.for_write(3));  // one byte too many
  writer.value().write("d", answers.for_write(4));   // fits exactly
  // The refusal is answered straight away while write 1 is still held, so it is the only answer so
  // far.
  ASSERT_TRUE(answers.wait_for(1));
  {
    std::lock_guard lock(answers.mutex);
    EXPECT_EQ(answers.list, (std::vector<std::pair<int, std::string>>{
                                {3, "input queue full: the shell is not reading its input"}}));
  }
  {
    std::lock_guard lock(record->mutex);
    record->reading = true;
    record->changed.notify_all();
  }
  ASSERT_TRUE(answers.wait_for(4));
  // Once the earlier writes are done they no longer count, so "e" fits again.
  writer.value().write("e", answers.for_write(5));
  ASSERT_TRUE(answers.wait_for(5));
  std::lock_guard lock(answers.mutex);
  EXPECT_EQ(
      answers.list,
      (std::vector<std::pair<int, std::string>>{
          {3, "input queue full: the shell is not reading its input"}, {1, ""}, {2, ""}, {4, ""}, {5, ""}}));
  std::lock_guard record_lock(record->mutex);
  EXPECT_TRUE(record->accepted == first + second + "d" + "e") << "the accepted bytes differ";
}

}  // namespace
}  // namespace paneloom::pty

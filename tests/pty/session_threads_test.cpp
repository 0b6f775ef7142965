/*
 * Tests the session threads that carry a terminal session's output and exit code to a channel:
 * `pump_output`, `watch_exit` and `start_session_threads`, each driven by fake readers and
 * processes. The fakes share counters, flags and `Gate`s with the test through `shared_ptr`, so
 * the test can see how often a reader was read, whether it was released, and in what order things
 * happened across threads. The pump tests call `pump_output` on the test thread itself. The
 * `watch_exit` tests hand over a finished flag that is already set. After `start_session_threads`
 * starts its threads, the tests wait for channel messages and for the channel's `use_count` to
 * fall back to one, which shows that both threads dropped their reference.
 */
#include "pty/session_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "pty/pty_event.h"
#include "pty_test_support.h"
#include "support/recording_channel.h"
#include "thread_stack.h"

namespace paneloom::pty {
namespace {

using testing::read_transcript;
using testing::RecordingChannel;

// Hands out scripted reads; records how often it was read and whether it was released.
class ScriptedReader : public platform::pty::OutputReader {
 public:
  // The counter and the flag are shared with the test, so they can still be read after the pump
  // has destroyed the reader.
  ScriptedReader(std::deque<Result<std::string>> reads, std::shared_ptr<std::atomic<int>> reads_done,
                 std::shared_ptr<std::atomic<bool>> released)
      : reads_(std::move(reads)), reads_done_(std::move(reads_done)), released_(std::move(released)) {}
  // Setting the flag here is how a test sees that the pump let go of its reader.
  ~ScriptedReader() override { *released_ = true; }

  // Every call is counted, including the one that reports the end. A script of four entries
  // therefore gives five reads: four with data, then 0 once the deque is empty. An error entry
  // comes back as the read's error, and the entries after it stay unread.
  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    ++*reads_done_;
    if (reads_.empty()) return std::size_t{0};
    auto next = std::move(reads_.front());
    reads_.pop_front();
    if (!next) return std::move(next).take_error();
    const std::string& bytes = next.value();
    // The copy is cut to the buffer, so an entry longer than the buffer loses its tail rather than
    // spilling into a second read.
    const std::size_t n = std::min(bytes.size(), buffer.size());
    std::memcpy(buffer.data(), bytes.data(), n);
    return n;
  }

  // Nothing ever follows a read within the wait: every read becomes its own message.
  Result<std::size_t> read_within(std::span<std::uint8_t>, std::chrono::microseconds) override {
    return std::size_t{0};
  }

 private:
  std::deque<Result<std::string>> reads_;
  std::shared_ptr<std::atomic<int>> reads_done_;
  std::shared_ptr<std::atomic<bool>> released_;
};

// Output that streams: every read, waiting or not, takes up to `piece` bytes of what is left.
class StreamReader : public platform::pty::OutputReader {
 public:
  // `piece` caps each read, so the output arrives in steps of that size however large the pump's
  // buffer is.
  StreamReader(std::string output, std::size_t piece) : output_(std::move(output)), piece_(piece) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    // The result is whatever is smallest: the bytes left, the piece, or the buffer. Once `offset_`
    // reaches the end this gives 0, which ends the output. For example, 20000 bytes with a piece
    // of 3000 gives six reads of 3000, then one of 2000, then 0.
    const std::size_t n = std::min({output_.size() - offset_, piece_, buffer.size()});
    std::memcpy(buffer.data(), output_.data() + offset_, n);
    offset_ += n;
    return n;
  }

  // The wait is ignored and data is always ready, so a pump that waits for more always gets it
  // until the output runs dry.
  Result<std::size_t> read_within(std::span<std::uint8_t> buffer, std::chrono::microseconds) override {
    return read(buffer);
  }

 private:
  const std::string output_;
  const std::size_t piece_;
  std::size_t offset_ = 0;
};

// Every call to `wait` returns the same code or error. The process offers no killer and no id.
class FixedProcess : public platform::pty::ShellProcess {
 public:
  explicit FixedProcess(Result<std::uint32_t> code) : code_(std::move(code)) {}
  // Built in place: moving a Result that holds a code trips GCC's maybe-uninitialized under ASan.
  explicit FixedProcess(std::uint32_t code) : code_(code) {}
  Result<std::uint32_t> wait() override { return code_; }
  std::unique_ptr<platform::pty::ShellKiller> clone_killer() override { return nullptr; }
  std::optional<std::uint32_t> process_id() const override { return std::nullopt; }

 private:
  Result<std::uint32_t> code_;
};

// Opened once: a read or a wait that waits for the gate, the test or the other thread opening it.
class Gate {
 public:
  // The flag is set under the lock and the waiters are woken after it is released. Because `wait`
  // checks the flag, a wait that starts after `open` returns at once.
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate keeps a spurious wakeup from passing a closed gate.
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Its first read waits for the gate, then returns `last`; the next one ends the output.
class GatedReader : public platform::pty::OutputReader {
 public:
  GatedReader(std::shared_ptr<Gate> gate, std::string last)
      : gate_(std::move(gate)), last_(std::move(last)) {}
  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    // After the one gated read has cleared `last_`, each later read returns 0 at once, which ends
    // the output.
    if (last_.empty()) return std::size_t{0};
    // Only the first read blocks here. The gate decides when the last bytes become readable.
    gate_->wait();
    const std::size_t n = std::min(last_.size(), buffer.size());
    std::memcpy(buffer.data(), last_.data(), n);
    last_.clear();
    return n;
  }

  Result<std::size_t> read_within(std::span<std::uint8_t>, std::chrono::microseconds) override {
    return std::size_t{0};
  }

 private:
  std::shared_ptr<Gate> gate_;
  std::string last_;
};

// Exits at once with `code`, opening the gate as it does.
class ExitingProcess : public FixedProcess {
 public:
  ExitingProcess(std::uint32_t code, std::shared_ptr<Gate> exited)
      : FixedProcess(code), exited_(std::move(exited)) {}
  // The gate opens before the code is returned, so a `GatedReader` on the same gate can produce
  // its bytes only once the exit is under way.
  Result<std::uint32_t> wait() override {
    exited_->open();
    return FixedProcess::wait();
  }

 private:
  std::shared_ptr<Gate> exited_;
};

// Bundles the observers for one pump run. `reader()` builds a `ScriptedReader` wired to them, and
// `finished` is the flag the pump run is given.
struct Pump {
  std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<OutputFinished> finished = std::make_shared<OutputFinished>();

  std::unique_ptr<platform::pty::OutputReader> reader(std::deque<Result<std::string>> script) {
    return std::make_unique<ScriptedReader>(std::move(script), reads, released);
  }
};

// The script holds a NUL byte and a 0xff byte, so the transcript shows raw bytes coming through
// unchanged. The pump never joins them, because `ScriptedReader::read_within` never has more.
TEST(PumpOutput, sends_one_message_per_read_until_the_output_ends) {
  Pump pump;
  auto channel = std::make_shared<RecordingChannel>();
  pump_output(
      pump.reader({std::string("ab"), std::string(1, '\0'), std::string(8192, 'z'), std::string("\xff")}),
      channel, pump.finished);
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.chunk_sizes, (std::vector<std::size_t>{2, 1, 8192, 1}));
  EXPECT_EQ(transcript.output, "ab" + std::string(1, '\0') + std::string(8192, 'z') + "\xff");
  EXPECT_EQ(transcript.exit_messages, 0);
  EXPECT_EQ(pump.reads->load(), 5);  // the fifth read reports the end
  EXPECT_TRUE(pump.released->load());
  EXPECT_TRUE(pump.finished->wait_for(std::chrono::milliseconds(0)));
  // A count of one means `pump_output` kept no copy of the channel once it returned.
  EXPECT_EQ(channel.use_count(), 1);
}

TEST(PumpOutput, joins_streaming_output_into_messages_of_at_most_a_chunk) {
  std::string output;
  // Numbered lines are built past 20000 bytes and then cut to exactly 20000.
  for (int line = 0; output.size() < 20000; ++line) output += std::to_string(line) + "\r\n";
  output.resize(20000);
  auto channel = std::make_shared<RecordingChannel>();
  pump_output(std::make_unique<StreamReader>(output, 3000), channel, std::make_shared<OutputFinished>());
  const auto transcript = read_transcript(channel->messages());
  // The first read goes out alone; what streams after it fills whole chunks.
  EXPECT_EQ(transcript.chunk_sizes, (std::vector<std::size_t>{3000, 8192, 8192, 616}));
  EXPECT_EQ(transcript.output, output);
}

TEST(PumpOutput, read_error_ends_it_without_a_message) {
  Pump pump;
  auto channel = std::make_shared<RecordingChannel>();
  // The second read fails, so the third entry is never read and the error itself produces no
  // message.
  pump_output(pump.reader({std::string("a"), Err{"Input/output error (os error 5)"}, std::string("never")}),
              channel, pump.finished);
  EXPECT_EQ(read_transcript(channel->messages()).output, "a");
  EXPECT_EQ(channel->messages().size(), 1u);
  EXPECT_EQ(pump.reads->load(), 2);
  EXPECT_TRUE(pump.finished->wait_for(std::chrono::milliseconds(0)));
}

// Closing the channel first makes it refuse the first send. The pump stops after one read, yet it
// still releases the reader and sets `finished`.
TEST(PumpOutput, refused_send_stops_the_reading) {
  Pump pump;
  auto channel = std::make_shared<RecordingChannel>();
  channel->close();
  pump_output(pump.reader({std::string("a"), std::string("b"), std::string("c")}), channel, pump.finished);
  EXPECT_EQ(pump.reads->load(), 1);
  EXPECT_TRUE(pump.released->load());
  EXPECT_TRUE(pump.finished->wait_for(std::chrono::milliseconds(0)));
  EXPECT_EQ(channel.use_count(), 1);
}

// Gives `watch_exit` a finished flag that is already set, so it never waits on output that is
// never pumped.
std::shared_ptr<OutputFinished> finished_output() {
  auto finished = std::make_shared<OutputFinished>();
  finished->set();
  return finished;
}

// The waited code is a u32 that is sent as a signed 32-bit value: 0xFFFFFFFF becomes -1, and
// 0xC000013A becomes 3221225786 − 2³² = −1073741510. When the wait itself fails, the exit message
// still goes out, with a null code.
TEST(WatchExit, sends_exactly_one_exit_message_with_the_signed_code) {
  const struct {
    Result<std::uint32_t> waited;
    nlohmann::json code;
  } cases[] = {
      {0u, 0},
      {3u, 3},
      {0xFFFFFFFFu, -1},
      {0xC000013Au, -1073741510},
      {Err{"No child processes (os error 10)"}, nullptr},
  };
  for (const auto& [waited, code] : cases) {
    auto channel = std::make_shared<RecordingChannel>();
    watch_exit(std::make_unique<FixedProcess>(waited), channel, finished_output());
    const auto transcript = read_transcript(channel->messages());
    EXPECT_EQ(transcript.exit_messages, 1);
    EXPECT_EQ(transcript.exit_code, code);
    EXPECT_EQ(channel.use_count(), 1);
  }
}

// A refused exit message is dropped: nothing is recorded and `watch_exit` still returns and lets
// go of the channel.
TEST(WatchExit, refused_send_is_ignored) {
  auto channel = std::make_shared<RecordingChannel>();
  channel->close();
  watch_exit(std::make_unique<FixedProcess>(0u), channel, finished_output());
  EXPECT_TRUE(channel->messages().empty());
  EXPECT_EQ(channel.use_count(), 1);
}

// One data message ("hi") and one exit message (7) make two. Only `eventually` can see the count
// fall to one, because the detached threads drop their copies after sending.
TEST(SessionThreads, run_detached_and_let_go_of_the_channel) {
  Pump pump;
  auto channel = std::make_shared<RecordingChannel>();
  ASSERT_TRUE(
      start_session_threads(pump.reader({std::string("hi")}), std::make_unique<FixedProcess>(7u), channel)
          .ok());
  EXPECT_TRUE(channel->wait_until([](const auto& messages) { return messages.size() == 2; }));
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.output, "hi");
  EXPECT_EQ(transcript.exit_code, 7);
}

// `ExitingProcess` opens the gate from inside `wait`, so "last words" becomes readable only once
// the exit is known. The order checked is the output first and the exit message after it.
TEST(SessionThreads, exit_message_follows_output_read_after_the_exit) {
  auto exited = std::make_shared<Gate>();
  auto channel = std::make_shared<RecordingChannel>();
  ASSERT_TRUE(start_session_threads(std::make_unique<GatedReader>(exited, "last words"),
                                    std::make_unique<ExitingProcess>(0u, exited), channel)
                  .ok());
  ASSERT_TRUE(channel->wait_until([](const auto& messages) { return messages.size() == 2; }));
  const auto messages = channel->messages();
  EXPECT_EQ(read_transcript({messages.front()}).output, "last words");
  EXPECT_EQ(messages.back(), encode_pty_exit(0));
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }));
}

// The gate stays shut until the exit message has been seen, so the exit goes out alone at first.
// Opening the gate afterwards shows that output read after the exit message still reaches the
// channel.
TEST(SessionThreads, output_that_never_ends_does_not_hold_the_exit_back) {
  auto never = std::make_shared<Gate>();
  auto channel = std::make_shared<RecordingChannel>();
  ASSERT_TRUE(start_session_threads(std::make_unique<GatedReader>(never, "late"),
                                    std::make_unique<FixedProcess>(3u), channel)
                  .ok());
  ASSERT_TRUE(channel->wait_until([](const auto& messages) { return !messages.empty(); }));
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{encode_pty_exit(3)}));
  never->open();
  ASSERT_TRUE(channel->wait_until([](const auto& messages) { return messages.size() == 2; }));
  EXPECT_EQ(read_transcript(channel->messages()).output, "late");
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }));
}

// Each thread notes the stack it runs on the first time it is called.
class StackNotingReader : public platform::pty::OutputReader {
 public:
  explicit StackNotingReader(std::shared_ptr<std::atomic<std::size_t>> stack) : stack_(std::move(stack)) {}
  // The first call records the stack of the pump thread and returns 0, so the output ends at once.
  Result<std::size_t> read(std::span<std::uint8_t>) override {
    *stack_ = testing::current_thread_stack_bytes();
    return std::size_t{0};
  }
  Result<std::size_t> read_within(std::span<std::uint8_t>, std::chrono::microseconds) override {
    return std::size_t{0};
  }

 private:
  std::shared_ptr<std::atomic<std::size_t>> stack_;
};

class StackNotingProcess : public FixedProcess {
 public:
  explicit StackNotingProcess(std::shared_ptr<std::atomic<std::size_t>> stack)
      : FixedProcess(0u), stack_(std::move(stack)) {}
  // Records the stack of the watcher thread before returning code 0.
  Result<std::uint32_t> wait() override {
    *stack_ = testing::current_thread_stack_bytes();
    return FixedProcess::wait();
  }

 private:
  std::shared_ptr<std::atomic<std::size_t>> stack_;
};

// The range accepts a stack of at least the requested size and below double it, for both threads.
TEST(SessionThreads, pump_and_watcher_run_on_stacks_of_two_mib) {
  auto pump_stack = std::make_shared<std::atomic<std::size_t>>(0);
  auto watcher_stack = std::make_shared<std::atomic<std::size_t>>(0);
  auto channel = std::make_shared<RecordingChannel>();
  ASSERT_TRUE(start_session_threads(std::make_unique<StackNotingReader>(pump_stack),
                                    std::make_unique<StackNotingProcess>(watcher_stack), channel)
                  .ok());
  ASSERT_TRUE(channel->wait_until(testing::has_exited()));
  // Neither system's default: 1 MiB on Windows, 8 MiB on Linux.
  for (const std::size_t stack : {pump_stack->load(), watcher_stack->load()}) {
    EXPECT_GE(stack, kSessionThreadStackBytes);
    EXPECT_LT(stack, 2 * kSessionThreadStackBytes);
  }
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }));
}

}  // namespace
}  // namespace paneloom::pty

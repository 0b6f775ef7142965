// Prints how fast shell output travels through the PTY manager to an output channel, and how much
// memory the host holds while a flood meets a page that has fallen behind.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/descriptor_limit.h"
#include "pty/pty_event.h"
#include "pty/pty_manager.h"

namespace {

using namespace paneloom;
using Clock = std::chrono::steady_clock;

// Seconds on the steady clock as a fraction, which every loop below compares against its time
// budget.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The VmRSS line holds blanks, a number and " kB"; std::stol skips the blanks and stops at the
// unit, giving KiB. Returns -1 when no such line is found.
long rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Counts what arrives; sleeps `delay` per message to act as a slow page.
class CountingChannel : public shell::OutputChannel {
 public:
  // The default zero delay skips sleeping altogether.
  explicit CountingChannel(std::chrono::microseconds delay = {}) : delay_(delay) {}

  bool send(std::string message) override {
    // The sleep comes before the lock, so a caller of totals() is not held up by a slow send.
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    std::lock_guard lock(mutex_);
    // An exit message only sets the flag; it counts neither as a message nor as bytes.
    if (message.rfind(R"({"type":"exit")", 0) == 0) {
      exited_ = true;
      return true;
    }
    ++messages_;
    text_bytes_ += message.size();
    // One value per byte: the commas plus one, in a non-empty list.
    std::size_t values = 1;
    // For an 8192-byte chunk there are 8191 commas between values plus the one after the type, so
    // 8192 commas, values 8193, and 8192 bytes counted; this holds only while a message carries no
    // other comma.
    for (char c : message) values += c == ',';
    output_bytes_ += values - 1;  // the comma after "type":"data"
    return true;
  }

  std::uint64_t id() const override { return 1; }

  struct Totals {
    std::size_t messages, output_bytes, text_bytes;
    bool exited;
  };
  // All four counters are read under the one lock, so a polling loop sees messages and bytes from
  // the same moment.
  Totals totals() const {
    std::lock_guard lock(mutex_);
    return {messages_, output_bytes_, text_bytes_, exited_};
  }

 private:
  const std::chrono::microseconds delay_;
  // Mutable so that the const totals() can lock it.
  mutable std::mutex mutex_;
  std::size_t messages_ = 0, output_bytes_ = 0, text_bytes_ = 0;
  bool exited_ = false;
};

// The scripts below use exec, so the PTY's child is the measured program itself rather than a
// shell waiting on it.
pty::SpawnOpts sh(const std::string& script) {
  pty::SpawnOpts opts;
  opts.shell = "/bin/sh";
  opts.args = {"-c", script};
  return opts;
}

// The output rate counts terminal bytes and the JSON rate counts message text, so their ratio
// shows the encoding's size cost: 64 MB of output in 2 s is 32 MB/s.
void report(const char* what, const CountingChannel::Totals& totals, double elapsed) {
  std::printf("%-34s %8.1f MB/s output  %8.1f MB/s JSON  %9.0f messages/s  (%.2f s, %zu bytes)\n", what,
              static_cast<double>(totals.output_bytes) / elapsed / 1e6,
              static_cast<double>(totals.text_bytes) / elapsed / 1e6,
              static_cast<double>(totals.messages) / elapsed, elapsed, totals.output_bytes);
}

void bench_encoding() {
  const std::vector<std::uint8_t> chunk(8192, 'y');
  const auto start = Clock::now();
  std::size_t total = 0;
  int rounds = 0;
  // The clock is checked every round, so the loop stops at the first round ending after one
  // second.
  for (; seconds_since(start) < 1.0; ++rounds) total += pty::encode_pty_data(chunk).size();
  const double elapsed = seconds_since(start);
  std::printf("%-34s %8.1f MB/s output  %8.1f MB/s JSON\n", "encode 8192-byte chunks",
              static_cast<double>(rounds) * 8192 / elapsed / 1e6, static_cast<double>(total) / elapsed / 1e6);
}

void bench_cat(const std::string& file, std::size_t file_bytes) {
  pty::PtyManager manager;
  auto channel = std::make_shared<CountingChannel>();
  const auto start = Clock::now();
  if (auto status = manager.spawn("cat", sh("exec cat '" + file + "'"), channel); !status) {
    std::printf("spawn failed: %s\n", status.error().c_str());
    return;
  }
  // Done when every line arrived (each "\n" became "\r\n").
  while (channel->totals().output_bytes < file_bytes)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Timed before the kill, so stopping the session is not part of the rate.
  report("cat of a 64 MiB text file", channel->totals(), seconds_since(start));
  manager.kill("cat");
}

// RSS is sampled every 50 ms for `seconds`. With a delay, each send takes at least that long (2 ms
// caps one sender at 500 messages/s), so the peak shows what the host holds while output waits for
// the page.
void bench_flood(const char* what, std::chrono::microseconds delay, double seconds) {
  pty::PtyManager manager;
  auto channel = std::make_shared<CountingChannel>(delay);
  const long rss_before = rss_kib();
  long rss_peak = rss_before;
  const auto start = Clock::now();
  if (auto status = manager.spawn("yes", sh("exec yes"), channel); !status) {
    std::printf("spawn failed: %s\n", status.error().c_str());
    return;
  }
  while (seconds_since(start) < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rss_peak = std::max(rss_peak, rss_kib());
  }
  // Totals are taken before the kill, so output that arrives while the session stops is not
  // counted.
  const auto totals = channel->totals();
  const double elapsed = seconds_since(start);
  manager.kill("yes");
  report(what, totals, elapsed);
  std::printf("%-34s host memory %ld KiB before, peak %ld KiB (+%ld KiB)\n", "", rss_before, rss_peak,
              rss_peak - rss_before);
}

// User plus system time of the whole process, every thread included, as RUSAGE_SELF reports it.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Closing many panes at once (a window of them, a page reloaded): what the sweep of their
// sessions costs the host.
void bench_close_many(int panes) {
  pty::PtyManager manager;
  std::vector<std::shared_ptr<CountingChannel>> channels;
  for (int i = 0; i < panes; ++i) {
    auto channel = std::make_shared<CountingChannel>();
    if (auto status = manager.spawn("pane-" + std::to_string(i), sh("exec sleep 600"), channel); !status) {
      std::printf("spawn %d failed: %s\n", i, status.error().c_str());
      // Sessions that were already started are stopped before giving up.
      manager.kill_all();
      return;
    }
    channels.push_back(std::move(channel));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every shell has started
  const auto start = Clock::now();
  // The CPU cost runs from kill_all until every channel has seen its exit message, polled once a
  // millisecond.
  const double cpu_before = cpu_seconds();
  manager.kill_all();
  for (const auto& channel : channels)
    while (!channel->totals().exited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::printf("%-34s %8.2f s until every exit    %8.2f s of host CPU\n",
              ("close " + std::to_string(panes) + " panes at once").c_str(), seconds_since(start),
              cpu_seconds() - cpu_before);
}

}  // namespace

int main() {
  // Raised first, before 500 sessions are open at once.
  paneloom::platform::os::raise_descriptor_limit();
  const std::string file = "/tmp/paneloom-bench-cat.txt";
  std::size_t file_bytes = 0;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string line =
        "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
    // The file may pass 64 MiB slightly: with 82-byte lines, 818,401 are written, the last one
    // ending at 67,108,882 bytes.
    for (std::size_t written = 0; written < (64u << 20); written += line.size()) {
      out << line;
      file_bytes += line.size() + 1;  // the terminal writes "\r\n"
    }
  }
  bench_encoding();
  bench_cat(file, file_bytes);
  bench_flood("yes flood, page keeps up", std::chrono::microseconds(0), 3.0);
  bench_flood("yes flood, page 2 ms per message", std::chrono::microseconds(2000), 3.0);
  bench_close_many(500);
  std::remove(file.c_str());
  return 0;
}

#include "pty/session_threads.h"

#include <array>
#include <chrono>

#include "platform/os/thread.h"
#include "pty/pty_event.h"

namespace paneloom::pty {

namespace {

using Clock = std::chrono::steady_clock;

// Output that follows the last message this soon counts as a stream; a lone echo goes out at once.
constexpr auto kStreamingGap = std::chrono::milliseconds(5);
// How long a message of a stream waits for more, so that a shell writing a line at a time fills
// messages instead of sending one per line.
constexpr auto kGatherWait = std::chrono::milliseconds(1);

/** Adds to the `filled` bytes of `buffer` what arrives before the deadline; the new count. */
std::size_t gather(platform::pty::OutputReader& reader, std::span<std::uint8_t> buffer, std::size_t filled,
                   Clock::time_point deadline) {
  while (filled < buffer.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    auto more = reader.read_within(buffer.subspan(filled), left);
    // A failure or the end is left for the next plain read to report.
    if (!more || more.value() == 0) break;
    filled += more.value();
  }
  return filled;
}

}  // namespace

void pump_output(std::unique_ptr<platform::pty::OutputReader> reader, shell::OutputChannelPtr channel,
                 std::shared_ptr<OutputFinished> finished) {
  std::array<std::uint8_t, kOutputChunkSize> buffer;
  Clock::time_point last_send{};
  for (;;) {
    auto read = reader->read(buffer);
    if (!read || read.value() == 0) break;
    std::size_t filled = read.value();
    const auto now = Clock::now();
    if (now - last_send < kStreamingGap) filled = gather(*reader, buffer, filled, now + kGatherWait);
    if (!channel->send_with_bytes(kPtyDataPrefix, std::span(buffer.data(), filled), kPtyDataSuffix)) break;
    last_send = Clock::now();
  }
  finished->set();
  // The reader closes its handle before the channel share goes.
  reader.reset();
  channel.reset();
}

void watch_exit(std::unique_ptr<platform::pty::ShellProcess> process, shell::OutputChannelPtr channel,
                std::shared_ptr<OutputFinished> output_finished) {
  auto waited = process->wait();
  std::optional<std::int32_t> code;
  if (waited) code = static_cast<std::int32_t>(waited.value());
  (void)output_finished->wait_for(kExitWaitForOutput);
  (void)channel->send(encode_pty_exit(code));
  process.reset();
  channel.reset();
}

Status start_session_threads(std::unique_ptr<platform::pty::OutputReader> reader,
                             std::unique_ptr<platform::pty::ShellProcess> process,
                             shell::OutputChannelPtr channel) {
  auto output_finished = std::make_shared<OutputFinished>();
  // Detached: each thread owns its half of the session and ends on its own.
  auto pump = [reader = std::move(reader), channel, output_finished]() mutable {
    pump_output(std::move(reader), std::move(channel), std::move(output_finished));
  };
  if (auto started = platform::os::start_detached_thread(kSessionThreadStackBytes, std::move(pump)); !started)
    return started;
  auto watcher = [process = std::move(process), channel = std::move(channel),
                  output_finished = std::move(output_finished)]() mutable {
    watch_exit(std::move(process), std::move(channel), std::move(output_finished));
  };
  return platform::os::start_detached_thread(kSessionThreadStackBytes, std::move(watcher));
}

}  // namespace paneloom::pty

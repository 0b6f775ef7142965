#include "pty/session_threads.h"

#include <array>
#include <system_error>
#include <thread>

#include "platform/os/os_error.h"
#include "pty/pty_event.h"

namespace paneloom::pty {

void pump_output(std::unique_ptr<platform::pty::OutputReader> reader, window::OutputChannelPtr channel) {
  std::array<std::uint8_t, kOutputChunkSize> buffer;
  for (;;) {
    auto read = reader->read(buffer);
    if (!read || read.value() == 0) break;
    if (!channel->send(encode_pty_data(std::span(buffer.data(), read.value())))) break;
  }
  // The reader closes its handle before the channel share goes.
  reader.reset();
  channel.reset();
}

void watch_exit(std::unique_ptr<platform::pty::ShellProcess> process, window::OutputChannelPtr channel) {
  auto waited = process->wait();
  std::optional<std::int32_t> code;
  if (waited) code = static_cast<std::int32_t>(waited.value());
  (void)channel->send(encode_pty_exit(code));
  process.reset();
  channel.reset();
}

Status start_session_threads(std::unique_ptr<platform::pty::OutputReader> reader,
                             std::unique_ptr<platform::pty::ShellProcess> process,
                             window::OutputChannelPtr channel) {
  try {
    // Detached: each thread owns its half of the session and ends on its own.
    std::thread(pump_output, std::move(reader), channel).detach();
    std::thread(watch_exit, std::move(process), std::move(channel)).detach();
  } catch (const std::system_error& error) {
    return Err{os::os_error_text(error.code().value())};
  }
  return ok_status();
}

}  // namespace paneloom::pty

/*
 * Stands in for the window shell's output: channels keyed by id wrap each message in one JSON
 * line, and one shared printer writes it. Every channel writes through the same LinePrinter, so
 * lines from different threads never interleave.
 */
#include "harness_app.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace paneloom::harness {

bool LinePrinter::print(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  // Both the text and its newline must be written for the line to count.
  const bool written =
      std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
  // The flush runs even after a failed write, so whatever was written reaches the reader at once.
  return std::fflush(stdout) == 0 && written;
}

void LinePrinter::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

bool PrintingChannel::send(std::string message) {
  // ordered_json keeps "channel" before "message" in the printed line.
  nlohmann::ordered_json line = {{"channel", id_}, {"message", std::move(message)}};
  return printer_.print(base::json_text(line));
}

shell::OutputChannelPtr HarnessAppHandle::channel(std::uint64_t id) {
  std::lock_guard lock(channels_mutex_);
  // operator[] makes an empty entry on first use, and later calls with the same id return that
  // same channel.
  auto& channel = channels_[id];
  if (!channel) channel = std::make_shared<PrintingChannel>(id, printer_);
  return channel;
}

bool HarnessAppHandle::channels_released() {
  std::lock_guard lock(channels_mutex_);
  for (const auto& [id, channel] : channels_)
    if (channel.use_count() > 1) return false;
  return true;
}

}  // namespace paneloom::harness

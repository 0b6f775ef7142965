/*
 * Drives the harness process. Lines are sent as JSON text with a newline, and output is read into
 * a buffer and split into lines with a bounded wait. SessionLines sorts printed lines into command
 * answers and one channel's decoded output and exit.
 */
#include "harness_process.h"

#include <gtest/gtest.h>

#include "support/base64.h"

namespace paneloom::testing {

using nlohmann::json;

void HarnessProcess::send_text(const std::string& text) {
  EXPECT_TRUE(child_.write(text + "\n")) << "the harness took no input";
}

// Bytes past the first newline stay in the buffer for the next call. The deadline is fixed once,
// so several partial reads together never wait longer than the timeout.
std::optional<std::string> HarnessProcess::next_text(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto more = child_.read(left);
    // At end of output or on timeout, any partial line stays in the buffer and is not returned.
    if (!more) return std::nullopt;
    buffer_ += *more;
  }
}

std::optional<json> HarnessProcess::next(std::chrono::milliseconds timeout) {
  auto line = next_text(timeout);
  if (!line) return std::nullopt;
  return json::parse(*line);  // a line that is not JSON fails the test loudly
}

// Also stops at end of output or after a twenty-second silence, so it may return fewer lines than
// expected.
std::vector<json> HarnessProcess::until(const std::function<bool(const json&)>& last) {
  std::vector<json> lines;
  while (auto line = next()) {
    lines.push_back(*line);
    if (last(*line)) break;
  }
  return lines;
}

std::vector<json> HarnessProcess::all() {
  return until([](const json&) { return false; });
}

// Closing the input is what tells the harness to finish; the lines are then read until its output
// ends.
std::vector<std::string> HarnessProcess::exchange(const std::vector<json>& requests) {
  for (const auto& request : requests) send(request);
  close_input();
  std::vector<std::string> lines;
  while (auto line = next_text()) lines.push_back(*line);
  EXPECT_EQ(wait_exit(), 0);
  return lines;
}

json command_request(const std::string& name, json args) {
  return {{"cmd", name}, {"args", std::move(args)}};
}

// A line without "channel" is a command's answer.
void SessionLines::take(const json& line) {
  if (!line.contains("channel")) {
    answers.push_back(line);
    return;
  }
  EXPECT_EQ(line["channel"], channel);
  const json& message = line["message"];
  // Output comes carried, as the page gets it; anything else is the exit message's JSON text.
  if (message.is_object()) {
    // Data arrives split into a fixed prefix "p", base64 bytes "b" and suffix "s". Only the bytes
    // are decoded and appended.
    EXPECT_EQ(message["p"], R"({"type":"data","bytes":)") << line;
    EXPECT_EQ(message["s"], "}") << line;
    EXPECT_FALSE(exit_code) << "output after the exit message";
    output += base64_decoded(message["b"].get<std::string>());
    return;
  }
  // The exit message is itself JSON text inside the message string, so it is parsed a second time.
  const json exit = json::parse(message.get<std::string>());
  EXPECT_EQ(exit["type"], "exit") << line;
  exit_code = exit["code"];
}

}  // namespace paneloom::testing

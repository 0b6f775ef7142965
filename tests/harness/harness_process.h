#pragma once
// The dispatch harness as its users drive it: a process fed request lines through one pipe, whose
// answer lines are read from another.
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paneloom::testing {

/** Where the suite's harness program is. */
std::string dispatch_harness_program();

/** A command request as the interface sends it. */
nlohmann::json command_request(const std::string& name, nlohmann::json args = nlohmann::json::object());

/** What the harness's environment is made of. */
enum class Environment {
  overlaid,  // the NAME=VALUE entries laid over this process's environment
  exact,     // the entries alone
};

/** The harness's process and its two pipes; each system starts and reads it its own way. */
class HarnessChild {
 public:
  HarnessChild(const std::vector<std::string>& entries, Environment kind);
  ~HarnessChild();  // ends the process if it still runs
  HarnessChild(const HarnessChild&) = delete;
  HarnessChild& operator=(const HarnessChild&) = delete;

  bool write(std::string_view bytes);
  void close_input();
  /** What arrives within the timeout; nothing at end of output or when nothing came. */
  std::optional<std::string> read(std::chrono::milliseconds timeout);
  /** The exit code once the process has ended. */
  int wait_exit();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

class HarnessProcess {
 public:
  explicit HarnessProcess(const std::vector<std::string>& entries = {},
                          Environment kind = Environment::overlaid)
      : child_(entries, kind) {}

  void send(const nlohmann::json& request) { send_text(request.dump()); }
  void send_text(const std::string& text);
  void close_input() { child_.close_input(); }

  /** The next output line as printed; nothing at end of output or when none came within the timeout. */
  std::optional<std::string> next_text(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  /** The next output line, parsed. */
  std::optional<nlohmann::json> next(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  /** Lines up to and including the first for which `last` holds (all of them if it never does). */
  std::vector<nlohmann::json> until(const std::function<bool(const nlohmann::json&)>& last);
  /** Every line up to the end of output. */
  std::vector<nlohmann::json> all();
  /** Sends the requests, ends the input and reads every line as printed; the harness must exit with 0. */
  std::vector<std::string> exchange(const std::vector<nlohmann::json>& requests);
  int wait_exit() { return child_.wait_exit(); }

 private:
  HarnessChild child_;
  std::string buffer_;
};

/** A session's story as the harness prints it: the answers, one channel's output and its exit. */
struct SessionLines {
  explicit SessionLines(int channel_id) : channel(channel_id) {}

  /** Takes one printed line; output after the exit message fails the test. */
  void take(const nlohmann::json& line);

  const int channel;
  std::vector<nlohmann::json> answers;
  std::string output;
  std::optional<nlohmann::json> exit_code;
};

inline nlohmann::json ok(nlohmann::json value) { return {{"ok", std::move(value)}}; }
inline nlohmann::json err(const std::string& text) { return {{"err", text}}; }

}  // namespace paneloom::testing

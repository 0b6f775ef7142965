// paneloom-dispatch-harness: runs host commands through the real dispatcher without a window.
// Reads one request per line from standard input, {"cmd": NAME, "args": VALUE} (or "raw": TEXT for
// a bytes payload), and prints one line per answer, {"ok": VALUE} or {"err": TEXT}, plus one line
// {"channel": N, "message": TEXT} per message sent on a channel. Exits 0 at end of input once every
// request has been answered.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "base/json_text.h"
#include "harness_app.h"
#include "lib/dispatch/dispatcher.h"
#include "pty/pty_manager.h"
#include "shell/call_text.h"
#include "standard_streams.h"

namespace paneloom::harness {
namespace {

using nlohmann::json;

// The sanitizer builds end in order, so that their checkers run at the end.
#ifdef PANELOOM_HARNESS_ENDS_IN_ORDER
constexpr bool kEndsInOrder = true;
#else
constexpr bool kEndsInOrder = false;
#endif

/** Requests whose Reply still exists; a Reply answers (or is dropped) on any thread. */
class Outstanding {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void finish() {
    std::lock_guard lock(mutex_);
    --count_;
    settled_.notify_all();
  }
  void wait_for_none() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable settled_;
  int count_ = 0;
};

// Held by the Reply's sink: the request is settled when the sink is gone, answered or dropped, so a
// dropped request cannot keep the harness waiting at end of input.
struct Settles {
  Outstanding& outstanding;
  ~Settles() { outstanding.finish(); }
};

std::string err_line(const std::string& text) { return base::json_text(json{{"err", text}}); }

shell::Reply printing_reply(LinePrinter& printer, Outstanding& outstanding) {
  outstanding.add();
  auto settles = std::make_shared<Settles>(outstanding);
  return shell::Reply([&printer, settles](shell::Answer answer) {
    printer.print(std::string(answer.ok ? "{\"ok\":" : "{\"err\":") + answer.json + "}");
  });
}

void run_line(const std::string& line, const std::shared_ptr<HarnessAppHandle>& app, LinePrinter& printer,
              Outstanding& outstanding) {
  auto parsed = shell::parse_call_text(line);
  if (!parsed) {
    printer.print(err_line(parsed.error()));
    return;
  }
  json request = std::move(parsed).value();
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string() ||
      (request.contains("raw") && !request["raw"].is_string())) {
    printer.print(
        err_line("harness: a request is {\"cmd\": NAME, \"args\": VALUE} or {\"cmd\": NAME, \"raw\": TEXT}"));
    return;
  }
  const auto name = request["cmd"].get<std::string>();
  // Moved, never copied: copying a JSON value recurses once per level of nesting.
  std::variant<json, shell::RawBody> payload = json::object();
  if (const auto args = request.find("args"); args != request.end()) payload = std::move(*args);
  if (request.contains("raw")) {
    const auto& raw = request["raw"].get_ref<const std::string&>();
    payload = shell::RawBody(raw.begin(), raw.end());
  }
  if (!lib::dispatch::dispatch_command(
          shell::CommandRequest{name, std::move(payload), app, printing_reply(printer, outstanding)}))
    printer.print(err_line("Command " + name + " not found"));
}

}  // namespace
}  // namespace paneloom::harness

int main() {
  using namespace paneloom;
  harness::prepare_standard_streams();
  harness::LinePrinter printer;
  harness::Outstanding outstanding;
  auto app = std::make_shared<harness::HarnessAppHandle>(printer);
  auto sessions = std::make_shared<pty::PtyManager>();
  app->state().manage(sessions);

  std::string line;
  while (std::getline(std::cin, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos)
      harness::run_line(line, app, printer, outstanding);
  outstanding.wait_for_none();
  if (!harness::kEndsInOrder) {
    // Session threads may still be sending; leave without running destructors under them.
    std::fflush(stdout);
    std::_Exit(0);
  }
  // What running sessions still send is not printed: their shells end as a closed pane's do, and
  // once their threads have let go of everything here, the harness ends as any program does, so
  // that the leak checker sees its end. One that does not let go in time is a fault of its own.
  printer.close();
  sessions->kill_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!app->channels_released()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fputs("harness: a session did not end within 10 s of the end of input\n", stderr);
      std::fflush(nullptr);
      std::_Exit(3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

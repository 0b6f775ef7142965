#pragma once
// Calls the dispatcher as the window shell does and collects its answer, given now or later.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "lib/dispatch/dispatcher.h"
#include "shell/command_request.h"

namespace paneloom::testing {

struct Outcome {
  bool handled = false;
  /** Nothing when the request was not handled, or no answer came within the wait. */
  std::optional<shell::Answer> answer;
};

/** Dispatches one request and, when it was handled, waits for its answer (write_pty answers later). */
inline Outcome dispatch(std::shared_ptr<shell::AppHandle> app, std::string name,
                        std::variant<nlohmann::json, shell::RawBody> payload) {
  struct Box {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<shell::Answer> answer;
  };
  auto box = std::make_shared<Box>();
  shell::Reply reply([box](shell::Answer answer) {
    std::lock_guard lock(box->mutex);
    box->answer = std::move(answer);
    box->changed.notify_all();
  });
  Outcome outcome;
  outcome.handled = lib::dispatch::dispatch_command(
      shell::CommandRequest{std::move(name), std::move(payload), app, std::move(reply)});
  std::unique_lock lock(box->mutex);
  if (outcome.handled)
    box->changed.wait_for(lock, std::chrono::seconds(20), [&] { return box->answer.has_value(); });
  outcome.answer = box->answer;
  return outcome;
}

}  // namespace paneloom::testing

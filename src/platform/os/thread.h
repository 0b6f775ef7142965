#pragma once
// Threads with a stack size of our choosing: one the caller waits for, or one left to run alone.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/result.h"

namespace paneloom::platform::os {

/**
 * Runs `body` on a new thread with at least `stack_bytes` of stack and waits for it; the error is
 * the system's when none could start. The name is for debuggers (POSIX keeps its first 15 bytes).
 */
Status run_on_thread(const std::string& name, std::size_t stack_bytes, const std::function<void()>& body);

/** What a detached thread runs; it owns whatever the body was given. */
class ThreadBody {
 public:
  virtual ~ThreadBody() = default;
  virtual void run() = 0;
};

/**
 * Runs `body` on a new unnamed thread with at least `stack_bytes` of stack, detached at once:
 * nobody waits for it. The error is the system's when none could start; the body is then dropped
 * unrun on the caller's thread.
 */
Status start_detached_thread(std::size_t stack_bytes, std::unique_ptr<ThreadBody> body);

/** The same for any callable, which may own what cannot be copied. */
template <typename Body>
Status start_detached_thread(std::size_t stack_bytes, Body body) {
  struct Callable final : ThreadBody {
    explicit Callable(Body b) : body(std::move(b)) {}
    void run() override { body(); }
    Body body;
  };
  return start_detached_thread(stack_bytes,
                               std::unique_ptr<ThreadBody>(std::make_unique<Callable>(std::move(body))));
}

}  // namespace paneloom::platform::os

#pragma once
// A session's input writer: a thread of its own that writes each pane's input in order, so that a
// console which takes no input holds up only its own pane.
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/pty/pseudo_terminal.h"

namespace paneloom::pty {

/** The most input bytes a session holds for its shell: past it, a write is refused whole. */
inline constexpr std::size_t kInputQueueLimit = std::size_t{4} << 20;

class SessionWriter {
 public:
  using Done = std::function<void(Status)>;

  /** Starts the thread; fails with the system's text when it cannot be started. */
  static Result<SessionWriter> start(std::unique_ptr<platform::pty::InputWriter> writer);

  /**
   * Ends the thread without waiting for it: a write in progress and every queued one fail with the
   * cancel text and are answered from the thread.
   */
  ~SessionWriter();
  SessionWriter(SessionWriter&&) noexcept = default;
  SessionWriter& operator=(SessionWriter&&) = delete;
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  /**
   * Queues the bytes behind earlier ones; `done` is called once from the thread, after they were all
   * accepted. Bytes that would take the queue past `kInputQueueLimit` are dropped at once, and `done`
   * is called on the calling thread with "input queue full: the shell is not reading its input".
   */
  void write(std::string bytes, Done done);

  struct Shared;

 private:
  explicit SessionWriter(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace paneloom::pty

#pragma once
// What a shell process, its killers and the sweeper of its session share.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace paneloom::platform::pty {

// The killer, the sweeper and the watcher share this. The shell's id is also its session's: the
// shell is reaped only once nothing will sweep its session any more, so that however long its
// session outlives it, the id stays reserved and cannot name another process's session. The shell
// itself is signalled by its id only while it is unreaped; others only through checked pidfds.
struct ProcessState {
  ProcessState(pid_t id, std::shared_ptr<const void> held_terminal)
      : pid(id), terminal(std::move(held_terminal)) {}
  // Only once the shell has ended: its owner waits for that before letting go.
  ~ProcessState() {
    if (exited && !reaped) reap();
  }
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  // With the lock held (or by the last owner).
  void reap() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
  }

  const pid_t pid;
  // The terminal's controlling side, closed only once nothing holds this any more.
  const std::shared_ptr<const void> terminal;
  std::mutex mutex;
  std::condition_variable changed;
  bool exited = false;         // the watcher saw it end
  bool code_reported = false;  // ... and answered its own code: a later sweep reaps it
  bool reaped = false;
  bool kill_requested = false;
  bool sweeping = false;
};

// With the state's lock held and the shell unreaped.
inline int signal_shell(const ProcessState& state, int signal) {
  return ::kill(state.pid, signal) == 0 ? 0 : errno;
}

}  // namespace paneloom::platform::pty

#include "platform/pty/posix_shell_process.h"

#include <cerrno>
#include <system_error>

#include "platform/os/os_error.h"
#include "platform/pty/linux_session_sweeper.h"
#include "platform/pty/posix_shell_state.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;

class PosixKiller final : public ShellKiller {
 public:
  explicit PosixKiller(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

  // Whether or not the shell is still running: what its session left is swept all the same.
  Status kill() override {
    std::lock_guard lock(state_->mutex);
    if (state_->kill_requested) return ok_status();
    if (state_->reaped) return Err{os_error_text(ESRCH)};
    if (!state_->exited) {
      // As a terminal's hangup: SIGHUP, then SIGCONT so that a stopped shell sees it.
      const int error = signal_shell(*state_, SIGHUP);
      if (error != 0) return Err{os_error_text(error)};
      (void)signal_shell(*state_, SIGCONT);
    }
    state_->kill_requested = true;
    state_->sweeping = true;
    // The caller does not wait for the grace.
    try {
      sweep_session(state_);
    } catch (const std::system_error&) {
      state_->sweeping = false;
      kill_session_now(*state_);
      if (state_->code_reported) state_->reap();
    }
    return ok_status();
  }

 private:
  std::shared_ptr<ProcessState> state_;
};

class PosixShellProcess final : public ShellProcess {
 public:
  PosixShellProcess(pid_t pid, std::shared_ptr<const void> terminal)
      : state_(std::make_shared<ProcessState>(pid, std::move(terminal))) {}

  ~PosixShellProcess() override {
    if (waited_) return;
    end_at_once();
    (void)wait();
  }

  Result<std::uint32_t> wait() override {
    waited_ = true;
    // Wait without reaping: the shell stays unreaped while its session may still be swept.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      std::lock_guard lock(state_->mutex);
      state_->reaped = true;
      return Err{os_error_text(error)};
    }
    std::unique_lock lock(state_->mutex);
    state_->exited = true;
    if (state_->kill_requested) {
      if (state_->sweeping) hasten_sweeps();
      state_->changed.wait(lock, [&] { return !state_->sweeping; });
      if (!state_->reaped) state_->reap();
      // However the hung-up shell ended, by a signal or on its own, it was ended by the killer.
      return 1u;
    }
    // Kept unreaped until a kill has swept its session, or until nothing can ask for one.
    state_->code_reported = true;
    if (info.si_code == CLD_EXITED) return static_cast<std::uint32_t>(info.si_status);
    return static_cast<std::uint32_t>(128 + info.si_status);
  }

  std::unique_ptr<ShellKiller> clone_killer() override { return std::make_unique<PosixKiller>(state_); }

  std::optional<std::uint32_t> process_id() const override { return static_cast<std::uint32_t>(state_->pid); }

 private:
  // No grace: nobody is left to report the shell's end.
  void end_at_once() {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped) return;
    state_->kill_requested = true;
    kill_session_now(*state_);
  }

  std::shared_ptr<ProcessState> state_;
  bool waited_ = false;
};

}  // namespace

std::unique_ptr<ShellProcess> shell_process(pid_t pid, std::shared_ptr<const void> terminal) {
  return std::make_unique<PosixShellProcess>(pid, std::move(terminal));
}

}  // namespace paneloom::platform::pty

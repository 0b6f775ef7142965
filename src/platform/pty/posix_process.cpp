#include "platform/pty/posix_process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/decode_errors.h"
#include "platform/os/os_error.h"
#include "platform/os/posix_child.h"
#include "platform/os/unique_fd.h"
#include "platform/pty/command_text.h"
#include "platform/pty/posix_session.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

using Clock = std::chrono::steady_clock;

// How long a hung-up session has to end by itself (a shell saving its history, an editor its
// buffers) before what is left of it is killed: long enough for a loaded machine, and only waited
// out when something of the session is still there that did not ignore the hangup.
constexpr std::chrono::milliseconds kHangupGrace{3000};
// How often a session whose shell has ended is looked at again during the grace, and the least time
// between two looks at /proc: one look serves every session being swept, so the cost of closing
// many panes at once does not grow with the number of processes on the system per pane.
constexpr std::chrono::milliseconds kRecheck{50};
constexpr std::chrono::milliseconds kLookGap{10};
// Once killed, what is still listed (a fork the listing missed) is killed again, this many times.
constexpr int kKillRounds = 50;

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
int signal_shell(const ProcessState& state, int signal) { return ::kill(state.pid, signal) == 0 ? 0 : errno; }

bool shell_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// What the end of a session kills: the shell, and every other member that did not ignore the
// hangup; one that ignores it (a job started with nohup) is meant to outlive its terminal.
bool to_be_killed(const SessionMember& member, pid_t session) {
  return member.pid == session || !member.ignores_hangup;
}

// With the state's lock held and the shell unreaped: the session, at once.
void kill_session_now(const ProcessState& state) {
  (void)signal_shell(state, SIGKILL);
  auto members = list_session_members({state.pid});
  for (const auto& member : members[state.pid])
    if (to_be_killed(member, state.pid)) (void)signal_member(member.pid, state.pid, std::nullopt, SIGKILL);
}

/**
 * Sweeps hung-up sessions: their terminal's foreground group is hung up as a terminal's hangup
 * would, and what is left after the grace is killed, but for what ignores the hangup (the shell
 * excepted, which ends with its pane). One thread for every session, looking at
 * /proc once per round for all of them.
 */
class Sweeper {
 public:
  /** Throws std::system_error when its thread cannot start. */
  void add(std::shared_ptr<ProcessState> state) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
    }
    incoming_.push_back(std::move(state));
    wake_.notify_one();
  }

  /** A shell being swept has ended: its session is looked at soon rather than at the deadline. */
  void poke() {
    std::lock_guard lock(mutex_);
    poked_ = true;
    wake_.notify_one();
  }

 private:
  enum class Phase { hang_up, grace, killing };
  struct Entry {
    std::shared_ptr<ProcessState> state;
    Clock::time_point deadline;
    Clock::time_point next_look;
    Phase phase = Phase::hang_up;
    int kill_rounds = 0;
  };

  void run() {
    std::vector<Entry> entries;
    Clock::time_point last_look{};
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (entries.empty()) wake_.wait(lock, [&] { return !incoming_.empty(); });
        const auto now = Clock::now();
        for (auto& state : incoming_) entries.push_back({std::move(state), now + kHangupGrace, now});
        incoming_.clear();
        if (poked_) {
          poked_ = false;
          for (auto& entry : entries)
            if (entry.phase == Phase::grace) entry.next_look = std::min(entry.next_look, now);
        }
        auto next = entries.front().next_look;
        for (const auto& entry : entries) next = std::min(next, entry.next_look);
        next = std::max(next, last_look + kLookGap);
        if (Clock::now() < next) {
          wake_.wait_until(lock, next, [&] { return !incoming_.empty() || poked_; });
          if (!incoming_.empty() || poked_ || Clock::now() < next) continue;
        }
      }
      const auto now = Clock::now();
      last_look = now;
      std::vector<pid_t> due;
      for (const auto& entry : entries)
        if (entry.next_look <= now) due.push_back(entry.state->pid);
      auto members = list_session_members(due);
      for (auto& entry : entries)
        if (entry.next_look <= now) step(entry, members[entry.state->pid], now);
      std::erase_if(entries, [](const Entry& entry) { return !entry.state; });
    }
  }

  // Clears `entry.state` once its session is done with.
  void step(Entry& entry, const std::vector<SessionMember>& members, Clock::time_point now) {
    const pid_t session = entry.state->pid;
    const bool shell_gone = shell_exited(session);
    const bool nothing_to_kill =
        std::none_of(members.begin(), members.end(),
                     [&](const SessionMember& member) { return to_be_killed(member, session); });
    switch (entry.phase) {
      case Phase::hang_up: {
        // The terminal's foreground group, as its members see it; hung up only in this session.
        std::optional<pid_t> foreground;
        for (const auto& member : members)
          if (member.foreground > 0) foreground = member.foreground;
        if (foreground)
          for (int signal : {SIGHUP, SIGCONT})
            for (const auto& member : members)
              if (member.group == *foreground) (void)signal_member(member.pid, session, foreground, signal);
        entry.phase = Phase::grace;
        entry.next_look = shell_gone ? now + kRecheck : entry.deadline;
        return;
      }
      case Phase::grace:
        if (nothing_to_kill && shell_gone) return finish(entry);
        if (now < entry.deadline) {
          entry.next_look = std::min(entry.deadline, shell_gone ? now + kRecheck : entry.deadline);
          return;
        }
        {
          std::lock_guard lock(entry.state->mutex);
          if (!entry.state->reaped) (void)signal_shell(*entry.state, SIGKILL);
        }
        entry.phase = Phase::killing;
        [[fallthrough]];
      case Phase::killing:
        if (nothing_to_kill || entry.kill_rounds >= kKillRounds) return finish(entry);
        for (const auto& member : members)
          if (to_be_killed(member, session)) (void)signal_member(member.pid, session, std::nullopt, SIGKILL);
        ++entry.kill_rounds;
        entry.next_look = now + kLookGap;
        return;
    }
  }

  static void finish(Entry& entry) {
    {
      std::lock_guard lock(entry.state->mutex);
      entry.state->sweeping = false;
      // Its watcher has answered already: nobody else is left to reap it.
      if (entry.state->code_reported && !entry.state->reaped) entry.state->reap();
    }
    entry.state->changed.notify_all();
    entry.state.reset();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<ProcessState>> incoming_;
  bool poked_ = false;
  bool started_ = false;
};

// Never destroyed: its thread may be sweeping as the host ends.
Sweeper& sweeper() {
  static Sweeper* const instance = new Sweeper;
  return *instance;
}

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
      sweeper().add(state_);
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
      if (state_->sweeping) sweeper().poke();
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

std::string resolve_program(const std::string& program, const std::string* path) {
  for (const auto& candidate : platform::os::program_candidates(program, path))
    if (candidate != program && is_executable_file(candidate)) return candidate;
  return program;
}

std::optional<std::string> choose_working_directory(const Command& command) {
  if (command.cwd() && is_folder(*command.cwd())) return command.cwd();
  if (const std::string* home = command.find_env("HOME"); home && !home->empty() && is_folder(*home))
    return *home;
  return std::nullopt;
}

Result<std::unique_ptr<ShellProcess>> spawn_in_terminal(const std::string& terminal_path,
                                                        const Command& command,
                                                        std::shared_ptr<const void> terminal) {
  // A NUL would cut a text short and start something other than what was asked for.
  if (holds_nul(command.program()))
    return Err{"invalid encoding for command line argument " + base::quote_string(command.program())};
  for (const auto& arg : command.args())
    if (holds_nul(arg)) return Err{"invalid encoding for command line argument " + base::quote_string(arg)};
  for (const auto& [name, value] : command.env())
    if (holds_nul(name) || holds_nul(value))
      return Err{"invalid encoding for environment variable " + base::quote_string(name)};

  const std::string program = resolve_program(command.program(), command.find_env("PATH"));
  const std::optional<std::string> cwd = choose_working_directory(command);

  // The program's own name as given comes first; the file started is the one resolved.
  std::vector<std::string> args{command.program()};
  args.insert(args.end(), command.args().begin(), command.args().end());
  platform::os::ChildPlan plan{{program}, std::move(args), {}, cwd, terminal_path};
  plan.env.reserve(command.env().size());
  for (const auto& [name, value] : command.env()) plan.env.push_back(name + "=" + value);
  pid_t pid = 0;
  // The failure keeps its established "posix_spawn" text, though the child is forked and executed here.
  if (const int failed = platform::os::start_child(plan, pid); failed != 0)
    return Err{"posix_spawn `" + command_line_text(program, command.args()) + "` in cwd `" + cwd_text(cwd) +
               "` failed: " + os_error_text(failed)};
  auto process = std::make_unique<PosixShellProcess>(pid, std::move(terminal));
  return std::unique_ptr<ShellProcess>(std::move(process));
}

}  // namespace paneloom::platform::pty

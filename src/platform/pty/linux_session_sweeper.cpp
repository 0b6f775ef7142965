#include "platform/pty/linux_session_sweeper.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/pty/linux_session.h"

namespace paneloom::platform::pty {
namespace {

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

/** The sweeps of every session: one thread, looking at /proc once per round for all of them. */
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

}  // namespace

void sweep_session(std::shared_ptr<ProcessState> state) { sweeper().add(std::move(state)); }

void hasten_sweeps() { sweeper().poke(); }

void kill_session_now(const ProcessState& state) {
  (void)signal_shell(state, SIGKILL);
  auto members = list_session_members({state.pid});
  for (const auto& member : members[state.pid])
    if (to_be_killed(member, state.pid)) (void)signal_member(member.pid, state.pid, std::nullopt, SIGKILL);
}

}  // namespace paneloom::platform::pty

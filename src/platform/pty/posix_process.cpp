#include "platform/pty/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/os_error.h"
#include "platform/pty/command_text.h"
#include "platform/pty/posix_session.h"

namespace paneloom::platform::pty {
namespace {

using os::os_error_text;

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// How long a hung-up session has to end by itself (a shell saving its history, an editor its
// buffers) before what is left of it is killed, and how often it is looked at meanwhile.
constexpr std::chrono::milliseconds kHangupGrace{300};
constexpr std::chrono::milliseconds kHangupPoll{20};

// The killer, its grace timer and the watcher share this. The shell's id is also its session's and
// its process group's: they are signalled only while the shell is not reaped, so that the id cannot
// have been given to another process meanwhile.
struct ProcessState {
  explicit ProcessState(pid_t id) : pid(id) {}
  const pid_t pid;
  std::mutex mutex;
  std::condition_variable changed;
  bool reaped = false;
  bool kill_requested = false;
  // The watcher leaves the shell unreaped until the grace timer has ended what was left.
  bool grace_running = false;
};

// With the state's lock held and the shell unreaped. As a terminal's hangup: SIGHUP, then SIGCONT
// so that a stopped process sees it, to the shell and the terminal's foreground group.
int hang_up(const ProcessState& state) {
  const std::optional<pid_t> foreground = foreground_group(state.pid);
  int result = 0;
  for (int signal : {SIGHUP, SIGCONT}) {
    if (::kill(state.pid, signal) != 0 && result == 0) result = errno;
    if (foreground) (void)::killpg(*foreground, signal);
  }
  return result;
}

// With the state's lock held and the shell unreaped: every process group of the session, and the
// shell itself should /proc not list it.
void kill_session(const ProcessState& state) {
  for (pid_t group : session_process_groups(state.pid)) (void)::killpg(group, SIGKILL);
  (void)::kill(state.pid, SIGKILL);
}

bool shell_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// The grace timer's thread: ends early once the shell and everything of its session are gone.
void end_after_grace(std::shared_ptr<ProcessState> state) {
  const auto deadline = std::chrono::steady_clock::now() + kHangupGrace;
  while (std::chrono::steady_clock::now() < deadline &&
         !(shell_exited(state->pid) && session_process_groups(state->pid).empty()))
    std::this_thread::sleep_for(kHangupPoll);
  {
    std::lock_guard lock(state->mutex);
    if (!state->reaped) kill_session(*state);
    state->grace_running = false;
  }
  state->changed.notify_all();
}

class PosixKiller final : public ShellKiller {
 public:
  explicit PosixKiller(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

  Status kill() override {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped) return Err{os_error_text(ESRCH)};
    if (state_->kill_requested) return ok_status();
    if (const int error = hang_up(*state_); error != 0) return Err{os_error_text(error)};
    state_->kill_requested = true;
    // The grace runs on a thread of its own: the caller does not wait for it.
    state_->grace_running = true;
    try {
      std::thread(end_after_grace, state_).detach();
    } catch (const std::system_error&) {
      state_->grace_running = false;
      kill_session(*state_);
    }
    return ok_status();
  }

 private:
  std::shared_ptr<ProcessState> state_;
};

class PosixShellProcess final : public ShellProcess {
 public:
  explicit PosixShellProcess(pid_t pid) : state_(std::make_shared<ProcessState>(pid)) {}

  ~PosixShellProcess() override {
    if (waited_) return;
    end_at_once();
    (void)wait();
  }

  Result<std::uint32_t> wait() override {
    waited_ = true;
    // Wait without reaping, so the killer may still signal the session until the reap below.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      std::lock_guard lock(state_->mutex);
      state_->reaped = true;
      return Err{os_error_text(error)};
    }
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->grace_running; });
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(state_->pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    state_->reaped = true;
    if (result < 0) return Err{os_error_text(errno)};
    // However the hung-up shell ended, by a signal or on its own, it was ended by the killer.
    if (state_->kill_requested) return 1u;
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    return static_cast<std::uint32_t>(128 + WTERMSIG(status));
  }

  std::unique_ptr<ShellKiller> clone_killer() override { return std::make_unique<PosixKiller>(state_); }

  std::optional<std::uint32_t> process_id() const override { return static_cast<std::uint32_t>(state_->pid); }

 private:
  // No grace: nobody is left to report the shell's end.
  void end_at_once() {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped) return;
    state_->kill_requested = true;
    state_->grace_running = false;
    kill_session(*state_);
  }

  std::shared_ptr<ProcessState> state_;
  bool waited_ = false;
};

// posix_spawn's attribute and file-action records, released on every path.
struct SpawnRecords {
  SpawnRecords() {
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_init(&actions);
  }
  ~SpawnRecords() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnRecords(const SpawnRecords&) = delete;
  SpawnRecords& operator=(const SpawnRecords&) = delete;

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
};

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string resolve_program(const std::string& program, const std::string* path) {
  if (!path || program.empty() || program.find('/') != std::string::npos) return program;
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    const std::string folder = end == start ? "." : path->substr(start, end - start);
    std::string candidate = folder + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return program;
}

std::optional<std::string> choose_working_directory(const Command& command) {
  if (command.cwd() && is_folder(*command.cwd())) return command.cwd();
  if (const std::string* home = command.find_env("HOME"); home && !home->empty() && is_folder(*home))
    return *home;
  return std::nullopt;
}

Result<std::unique_ptr<ShellProcess>> spawn_in_terminal(const std::string& terminal_path,
                                                        const Command& command) {
  // A NUL would cut a text short and start something other than what was asked for.
  if (holds_nul(command.program()))
    return Err{"invalid encoding for command line argument " + escaped_text(command.program())};
  for (const auto& arg : command.args())
    if (holds_nul(arg)) return Err{"invalid encoding for command line argument " + escaped_text(arg)};
  for (const auto& [name, value] : command.env())
    if (holds_nul(name) || holds_nul(value))
      return Err{"invalid encoding for environment variable " + escaped_text(name)};

  const std::string program = resolve_program(command.program(), command.find_env("PATH"));
  const std::optional<std::string> cwd = choose_working_directory(command);

  // Everything the child needs is built here: posix_spawn's child runs only system calls until exec.
  std::vector<std::string> arg_texts{command.program()};
  arg_texts.insert(arg_texts.end(), command.args().begin(), command.args().end());
  std::vector<std::string> env_texts;
  env_texts.reserve(command.env().size());
  for (const auto& [name, value] : command.env()) env_texts.push_back(name + "=" + value);
  std::vector<char*> argv = pointers_to(arg_texts);
  std::vector<char*> envp = pointers_to(env_texts);

  SpawnRecords records;
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  // A new session, so that opening the terminal below makes it the controlling terminal; the
  // host's blocked or ignored signals are not passed on.
  int rc = ::posix_spawnattr_setflags(&records.attr,
                                      POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = ::posix_spawnattr_setsigmask(&records.attr, &no_signals);
  if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&records.attr, &all_signals);
  if (rc == 0 && cwd) rc = ::posix_spawn_file_actions_addchdir_np(&records.actions, cwd->c_str());
  if (rc == 0) rc = ::posix_spawn_file_actions_addopen(&records.actions, 0, terminal_path.c_str(), O_RDWR, 0);
  if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&records.actions, 0, 1);
  if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&records.actions, 0, 2);
  // Descriptors other libraries opened without close-on-exec must not reach the shell.
  if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(&records.actions, 3);
  if (rc != 0) return Err{"posix_spawn attributes failed: " + os_error_text(rc)};

  pid_t pid = 0;
  rc = ::posix_spawn(&pid, program.c_str(), &records.actions, &records.attr, argv.data(), envp.data());
  if (rc != 0)
    return Err{"posix_spawn `" + command_line_text(program, command.args()) + "` in cwd `" + cwd_text(cwd) +
               "` failed: " + os_error_text(rc)};
  return std::unique_ptr<ShellProcess>(std::make_unique<PosixShellProcess>(pid));
}

}  // namespace paneloom::platform::pty

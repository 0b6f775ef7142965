#include "platform/os/linux_child.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/descriptor_limit.h"
#include "platform/os/unique_fd.h"

namespace paneloom::platform::os {
namespace {

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The plan as the child takes it: pointers only.
struct Prepared {
  char* const* programs;
  char* const* argv;
  char* const* envp;
  const char* cwd;            // nullptr: stay in the host's
  const char* terminal;       // nullptr: keep the host's session and streams
  const rlimit* descriptors;  // nullptr: keep the host's
  int report;                 // close-on-exec pipe: the errno of the step that failed
};

// The host raised its own soft limit for its panes' descriptors; the child gets back the one the
// host started with (programs using select() cannot take descriptors past 1023).
std::optional<rlimit> started_descriptor_limit() {
  const auto started = started_soft_descriptor_limit();
  rlimit limit{};
  if (!started || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || *started >= limit.rlim_cur) return std::nullopt;
  limit.rlim_cur = static_cast<rlim_t>(*started);
  return limit;
}

[[noreturn]] void run_child(const Prepared& plan) noexcept {
  // Default dispositions first, then no blocked signals: a handler of the host never runs here.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    (void)::sigaction(signal_number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);

  bool ok = !plan.cwd || ::chdir(plan.cwd) == 0;
  if (ok && plan.terminal) {
    // A new session, so that opening the terminal makes it the controlling terminal.
    ok = ::setsid() >= 0;
    const int terminal = ok ? ::open(plan.terminal, O_RDWR) : -1;
    ok = terminal >= 0;
    for (int target = 0; ok && target <= 2; ++target)
      ok = terminal == target || ::dup2(terminal, target) == target;
    if (ok && terminal > 2) ::close(terminal);
  }
  // Descriptors other libraries opened without close-on-exec must not reach the program.
  if (ok && plan.report > 3) ok = ::close_range(3, static_cast<unsigned>(plan.report) - 1, 0) == 0;
  if (ok) ok = ::close_range(static_cast<unsigned>(plan.report) + 1, ~0U, 0) == 0;
  // The limit is the program's before its first instruction runs.
  if (ok && plan.descriptors) ok = ::setrlimit(RLIMIT_NOFILE, plan.descriptors) == 0;
  int failed = ok ? ENOENT : errno;
  bool denied = false;
  for (char* const* program = plan.programs; ok && *program; ++program) {
    ::execve(*program, plan.argv, plan.envp);
    failed = errno;
    if (failed == EACCES)
      denied = true;
    else if (failed != ENOENT && failed != ENOTDIR)
      break;
  }
  if (ok && denied) failed = EACCES;
  (void)!::write(plan.report, &failed, sizeof failed);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> program_candidates(const std::string& program, const std::string* path) {
  if (!path || program.empty() || program.find('/') != std::string::npos) return {program};
  std::vector<std::string> candidates;
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    const std::string folder = end == start ? "." : path->substr(start, end - start);
    candidates.push_back(folder + "/" + program);
    start = end + 1;
  }
  return candidates;
}

int start_child(const ChildPlan& plan, pid_t& pid) {
  std::vector<std::string> programs = plan.programs;
  std::vector<std::string> args = plan.args;
  std::vector<std::string> env = plan.env;
  const std::vector<char*> program_pointers = pointers_to(programs);
  const std::vector<char*> argv = pointers_to(args);
  const std::vector<char*> envp = pointers_to(env);
  const std::optional<rlimit> descriptors = started_descriptor_limit();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);
  const Prepared prepared{program_pointers.data(),
                          argv.data(),
                          envp.data(),
                          plan.cwd ? plan.cwd->c_str() : nullptr,
                          plan.terminal ? plan.terminal->c_str() : nullptr,
                          descriptors ? &*descriptors : nullptr,
                          report[1]};

  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  // Blocked across the fork, so that no signal reaches the child before its handlers are reset.
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  pid = ::fork();
  if (pid == 0) run_child(prepared);
  const int fork_error = pid < 0 ? errno : 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  (void)report_write.close();
  if (fork_error != 0) return fork_error;

  // The pipe closes at the exec; before it, the child writes why it did not get there.
  int failed = 0;
  ssize_t got = 0;
  do got = ::read(report_read.get(), &failed, sizeof failed);
  while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof failed)) return 0;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return failed;
}

}  // namespace paneloom::platform::os

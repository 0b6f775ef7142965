#include "platform/pty/linux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/os/unique_fd.h"

namespace paneloom::platform::pty {
namespace {

struct ProcessStat {
  char state = 0;
  pid_t group = 0;
  pid_t session = 0;
  pid_t foreground = 0;
};

// /proc/<pid>/stat: the command name may hold spaces and parentheses, so the fields are read after
// its last ")": state, parent, group, session, terminal, foreground group.
std::optional<ProcessStat> read_stat(const std::string& pid) {
  platform::os::UniqueFd file(::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  char text[512];
  ssize_t n;
  do {
    n = ::read(file.get(), text, sizeof text - 1);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const char* name_end = std::strrchr(text, ')');
  if (!name_end) return std::nullopt;
  ProcessStat stat;
  long parent = 0;
  long group = 0;
  long session = 0;
  long terminal = 0;
  long foreground = 0;
  if (std::sscanf(name_end + 1, " %c %ld %ld %ld %ld %ld", &stat.state, &parent, &group, &session, &terminal,
                  &foreground) != 6)
    return std::nullopt;
  stat.group = static_cast<pid_t>(group);
  stat.session = static_cast<pid_t>(session);
  stat.foreground = static_cast<pid_t>(foreground);
  return stat;
}

// /proc/<pid>/status: the "SigIgn:" line holds the ignored signals as hexadecimal bits, signal n at
// bit n - 1. Nothing can be read of a process that has gone: it ignores nothing.
bool read_ignores_hangup(const std::string& pid) {
  platform::os::UniqueFd file(::open(("/proc/" + pid + "/status").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return false;
  char text[4096];
  std::size_t length = 0;
  for (;;) {
    const ssize_t n = ::read(file.get(), text + length, sizeof text - 1 - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
    if (length == sizeof text - 1) break;
  }
  text[length] = '\0';
  const char* line = std::strstr(text, "\nSigIgn:");
  if (!line) return false;
  unsigned long long ignored = 0;
  if (std::sscanf(line + 8, " %llx", &ignored) != 1) return false;
  return (ignored & (1ULL << (SIGHUP - 1))) != 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool is_live(const ProcessStat& stat) { return stat.state != 'Z' && stat.state != 'X'; }

}  // namespace

std::map<pid_t, std::vector<SessionMember>> list_session_members(const std::vector<pid_t>& sessions) {
  std::map<pid_t, std::vector<SessionMember>> members;
  if (sessions.empty()) return members;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return members;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto stat = read_stat(name);
    if (!stat || !is_live(*stat) ||
        std::find(sessions.begin(), sessions.end(), stat->session) == sessions.end())
      continue;
    members[stat->session].push_back(
        {static_cast<pid_t>(std::stol(name)), stat->group, stat->foreground, read_ignores_hangup(name)});
  }
  return members;
}

platform::os::UniqueFd open_process(pid_t pid) {
  return platform::os::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

bool signal_process(const platform::os::UniqueFd& process, int signal) {
  return process.valid() && ::syscall(SYS_pidfd_send_signal, process.get(), signal, nullptr, 0) == 0;
}

bool signal_member(pid_t pid, pid_t session, std::optional<pid_t> group, int signal) {
  const platform::os::UniqueFd process = open_process(pid);
  if (!process.valid()) return false;
  // Read after the pidfd was opened; should the process not have ended by the poll below, the
  // number was still its own when this was read.
  const auto stat = read_stat(std::to_string(pid));
  if (!stat || !is_live(*stat) || stat->session != session || (group && stat->group != *group)) return false;
  pollfd ended{process.get(), POLLIN, 0};
  if (::poll(&ended, 1, 0) != 0) return false;
  return signal_process(process, signal);
}

}  // namespace paneloom::platform::pty

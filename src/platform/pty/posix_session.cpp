/*
 * Lists the process groups of a session and finds a process's terminal foreground group by reading
 * /proc/<pid>/stat. read_stat parses one stat file into state, process group, session and
 * foreground group. session_process_groups runs it over every numeric /proc entry, and
 * foreground_group runs it on a single pid. A process that vanishes between listing and reading
 * makes the open fail and is skipped.
 */
#include "platform/pty/posix_session.h"

#include <dirent.h>
#include <fcntl.h>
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

// Only the fields the callers compare; parent and terminal are parsed but not kept.
struct ProcessStat {
  char state = 0;
  pid_t group = 0;
  pid_t session = 0;
  pid_t foreground = 0;
};

// /proc/<pid>/stat: the command name may hold spaces and parentheses, so the fields are read after
// its last ")": state, parent, group, session, terminal, foreground group.
std::optional<ProcessStat> read_stat(const std::string& pid) {
  os::UniqueFd file(::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  // One read of at most 511 bytes leaves room for the NUL that strrchr and sscanf rely on.
  char text[512];
  ssize_t n;
  do {
    n = ::read(file.get(), text, sizeof text - 1);
  } while (n < 0 && errno == EINTR);
  // An empty or failed read yields none, just as a missing file does.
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
  // Parent and terminal are read only to step past them to the foreground field.
  if (std::sscanf(name_end + 1, " %c %ld %ld %ld %ld %ld", &stat.state, &parent, &group, &session, &terminal,
                  &foreground) != 6)
    return std::nullopt;
  stat.group = static_cast<pid_t>(group);
  stat.session = static_cast<pid_t>(session);
  stat.foreground = static_cast<pid_t>(foreground);
  return stat;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::vector<pid_t> session_process_groups(pid_t sid) {
  std::vector<pid_t> groups;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return groups;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string name = entry->d_name;
    // Only all-digit names are processes; ".", ".." and names such as "self" are skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto stat = read_stat(name);
    // Zombies ('Z') and dead entries ('X') no longer run anything, so their groups do not count.
    if (!stat || stat->session != sid || stat->state == 'Z' || stat->state == 'X') continue;
    // A linear search keeps each group once, in the order first seen.
    if (std::find(groups.begin(), groups.end(), stat->group) == groups.end()) groups.push_back(stat->group);
  }
  return groups;
}

std::optional<pid_t> foreground_group(pid_t pid) {
  const auto stat = read_stat(std::to_string(pid));
  // A zero or negative foreground field gives none.
  if (!stat || stat->foreground <= 0) return std::nullopt;
  return stat->foreground;
}

}  // namespace paneloom::platform::pty

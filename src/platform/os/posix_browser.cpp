#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>

#include "platform/os/browser.h"
#include "platform/os/os_error.h"
#include "platform/os/linux_child.h"
#include "platform/os/posix_helper_environment.h"

extern char** environ;

namespace paneloom::platform::os {

namespace {

constexpr const char* kOpener = "xdg-open";

/** Where a search goes without PATH: the system's own folders, never the host's current one. */
std::string default_search_path() {
  const std::size_t length = ::confstr(_CS_PATH, nullptr, 0);
  std::string folders(length, '\0');
  if (length == 0 || ::confstr(_CS_PATH, folders.data(), length) == 0) return "/bin:/usr/bin";
  folders.resize(length - 1);
  return folders;
}

/**
 * Starts the opener as a shell's program would start: with the user's environment (not what the
 * host set for its web engine), default signals and the descriptor limit the host started with;
 * and with none of the host's descriptors, since the browser may outlive us (a pseudo-terminal
 * kept open by it would never hang up). Answers 0 and its pid, or the error number.
 */
int spawn_opener(const std::string& url, pid_t& pid) {
  ChildPlan plan;
  const char* path = std::getenv("PATH");
  const std::string searched = path ? std::string(path) : default_search_path();
  plan.programs = program_candidates(kOpener, &searched);
  plan.args = {kOpener, url};
  const auto& helper_only = helper_only_variables();
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::find(helper_only.begin(), helper_only.end(), name) == helper_only.end())
      plan.env.emplace_back(text);
  }
  return start_child(plan, pid);
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Status open_in_browser(const std::string& url) {
  if (url.find('\0') != std::string::npos) return os_error(EINVAL);
  std::promise<int> started;
  auto start_result = started.get_future();
  try {
    // This thread owns the opener from its start to its exit, so that no zombie is left and the
    // caller never waits for the browser.
    std::thread([url, started = std::move(started)]() mutable {
      pid_t pid = 0;
      const int error = spawn_opener(url, pid);
      started.set_value(error);
      if (error == 0) reap(pid);
    }).detach();
  } catch (const std::system_error& failure) {
    return os_error(failure.code().value());
  }
  if (const int error = start_result.get(); error != 0) return os_error(error);
  return ok_status();
}

}  // namespace paneloom::platform::os

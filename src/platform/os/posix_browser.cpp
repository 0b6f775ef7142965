#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <future>
#include <system_error>
#include <thread>

#include "platform/os/browser.h"
#include "platform/os/os_error.h"

extern char** environ;

namespace paneloom::platform::os {

namespace {

constexpr const char* kOpener = "xdg-open";

/** Starts the opener; answers 0 and its pid, or the error number. */
int spawn_opener(const std::string& url, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
  if (int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  // The browser may outlive us: it must not hold our descriptors (a pseudo-terminal kept open by
  // it would never hang up), nor inherit a blocked signal mask or an ignored SIGPIPE.
  sigset_t no_signals;
  sigset_t reset_signals;
  sigemptyset(&no_signals);
  sigemptyset(&reset_signals);
  sigaddset(&reset_signals, SIGPIPE);
  int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (error == 0)
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &no_signals);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &reset_signals);
  if (error == 0) {
    std::string program(kOpener);
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    error = posix_spawnp(&pid, kOpener, &actions, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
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

#pragma once
// The processes of a terminal session, as the system lists them in /proc.
#include <sys/types.h>

#include <optional>
#include <vector>

namespace paneloom::platform::pty {

/** The process groups that have a member still running in session `sid`; zombies do not count. */
std::vector<pid_t> session_process_groups(pid_t sid);

/** The foreground process group of `pid`'s controlling terminal, when it has one. */
std::optional<pid_t> foreground_group(pid_t pid);

}  // namespace paneloom::platform::pty

#pragma once
// The processes of terminal sessions, as Linux lists them in /proc, and signals that reach only a
// process checked to be in its session, through pidfds.
#include <sys/types.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/os/unique_fd.h"

namespace paneloom::platform::pty {

/** A live process of a session, as /proc showed it. */
struct SessionMember {
  pid_t pid = 0;
  pid_t group = 0;
  /** The foreground group of its controlling terminal; 0 or less without one. */
  pid_t foreground = 0;
  /** It ignores SIGHUP, as a job started with nohup does: a hangup is not meant to end it. */
  bool ignores_hangup = false;
};

/**
 * One pass over /proc for any number of sessions: the live members (zombies left out) of each of
 * `sessions` that has any, by session id.
 */
std::map<pid_t, std::vector<SessionMember>> list_session_members(const std::vector<pid_t>& sessions);

/** A pidfd of the process, invalid when it is gone or the system has none. */
platform::os::UniqueFd open_process(pid_t pid);

/** Sends the signal through the pidfd; false when the process has ended or the send failed. */
bool signal_process(const platform::os::UniqueFd& process, int signal);

/**
 * Sends the signal to the process through a pidfd, once it is checked to be a live member of
 * session `session` (and of process group `group` when one is given): a number given to another
 * process since the listing is never signalled. False when it was not signalled.
 */
bool signal_member(pid_t pid, pid_t session, std::optional<pid_t> group, int signal);

}  // namespace paneloom::platform::pty

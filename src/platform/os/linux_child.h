#pragma once
// Starting a program in a child process that inherits nothing of the host's own set-up: its
// signal handlers, blocked and ignored signals, stray descriptors (closed with Linux's close_range)
// and raised descriptor limit.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace paneloom::platform::os {

/** What the child runs; everything is prepared before the fork, the child only makes system calls. */
struct ChildPlan {
  /** The files tried in turn, as a search along PATH tries them (see program_candidates). */
  std::vector<std::string> programs;
  /** The argument list, the program's own name first. */
  std::vector<std::string> args;
  /** "NAME=value" entries: all the child's environment. */
  std::vector<std::string> env;
  /** Nothing: the host's own. */
  std::optional<std::string> cwd;
  /**
   * A terminal: the child leads a new session with it as controlling terminal and standard
   * streams. Nothing: it keeps the host's session and standard streams.
   */
  std::optional<std::string> terminal;
};

/**
 * The files a search for `program` along `path` (":"-separated, an empty entry meaning the current
 * folder) tries, in order: the program as given when it names a folder, is empty or there is no
 * path to search; else each entry joined with it.
 */
std::vector<std::string> program_candidates(const std::string& program, const std::string* path);

/**
 * Starts the child and waits for its exec, never for the program: 0 and its pid once a program
 * runs, else the errno that stopped it (the child is then reaped). As a search does, a file that
 * is not there is passed over and one that may not be run is remembered: its refusal is the
 * answer when nothing runs. The child gets default dispositions for every signal, no blocked
 * signal, no descriptor but its standard streams, and the soft descriptor limit the host started
 * with.
 */
int start_child(const ChildPlan& plan, pid_t& pid);

}  // namespace paneloom::platform::os

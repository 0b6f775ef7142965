#pragma once
// Two process ids for the names of a save's temporary files: one of a process that has ended, one
// of a process still running.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace paneloom::testing {

class SaverProcesses {
 public:
  /** The ended one has been reaped, so its id names no process any more; the running one is the
   *  test's parent. */
  SaverProcesses() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child <= 0) {
      ADD_FAILURE() << "fork failed";
      return;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) ADD_FAILURE() << "could not reap the ended child";
    ended_ = child;
  }
  SaverProcesses(const SaverProcesses&) = delete;
  SaverProcesses& operator=(const SaverProcesses&) = delete;

  std::string ended() const { return std::to_string(ended_); }
  /** This process: the saver itself. */
  std::string current() const { return std::to_string(::getpid()); }
  std::string running() const { return std::to_string(::getppid()); }

 private:
  pid_t ended_ = 0;
};

}  // namespace paneloom::testing

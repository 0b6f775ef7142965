#pragma once
// Two process ids for the names of a save's temporary files: one of a process that has ended, one
// of a process still running.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace paneloom::testing {

class SaverProcesses {
 public:
  /** Both handles are held while this lives, so neither id can pass to another process. */
  SaverProcesses() : ended_(start_suspended()), running_(start_suspended()) {
    ::TerminateProcess(ended_.hProcess, 0);
    if (::WaitForSingleObject(ended_.hProcess, 60000) != WAIT_OBJECT_0)
      ADD_FAILURE() << "the ended child did not end within 60 s";
  }
  SaverProcesses(const SaverProcesses&) = delete;
  SaverProcesses& operator=(const SaverProcesses&) = delete;
  ~SaverProcesses() {
    ::TerminateProcess(running_.hProcess, 0);
    for (const auto& process : {ended_, running_}) {
      if (process.hThread != nullptr) ::CloseHandle(process.hThread);
      if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
    }
  }

  std::string ended() const { return std::to_string(ended_.dwProcessId); }
  /** This process: the saver itself. */
  std::string current() const { return std::to_string(::GetCurrentProcessId()); }
  std::string running() const { return std::to_string(running_.dwProcessId); }

 private:
  /** A child started suspended, so that it runs (or has ended) exactly when the test says. */
  static PROCESS_INFORMATION start_suspended() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    wchar_t command[] = L"cmd.exe /c exit 0";
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process))
      ADD_FAILURE() << "could not start cmd.exe";
    return process;
  }

  PROCESS_INFORMATION ended_;
  PROCESS_INFORMATION running_;
};

}  // namespace paneloom::testing

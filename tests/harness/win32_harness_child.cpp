/*
 * Starts the dispatch harness as a child process on Windows: anonymous pipes carry its standard
 * input and output, and it gets a wide environment block, either only the given entries or those
 * laid over this process's own. The parent's pipe ends are made non-inheritable so that only the
 * child's ends pass to the child. Handles holds the process and the parent ends, and exited
 * records whether wait_exit collected the code. Reads poll with PeekNamedPipe because these pipes
 * have no timed wait. The destructor closes input and terminates a child whose exit was never
 * collected.
 */
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "harness_process.h"
#include "platform/os/win32_text.h"

namespace paneloom::testing {

namespace {

// The search starts at index 1, so a name that itself begins with "=", such as "=C:" in
// "=C:=C:\x", keeps it.
std::wstring name_of(const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); }

// Ordinal comparison ignoring case, so "Path" and "PATH" count as the same name.
bool same_name(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

/** The entries, laid over this process's environment when so asked; names ignore case, as the system's do. */
std::wstring environment_block(const std::vector<std::string>& given, Environment kind) {
  std::vector<std::wstring> entries;
  for (const auto& entry : given) entries.push_back(*platform::os::to_utf16(entry));
  wchar_t* block = ::GetEnvironmentStringsW();
  // The system block is a run of NUL-terminated strings, ended by an empty one.
  for (const wchar_t* entry = block; kind == Environment::overlaid && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool overridden = false;
    // Only the given entries are checked against, not system entries already appended.
    for (std::size_t i = 0; i < given.size(); ++i)
      overridden = overridden || same_name(name_of(text), name_of(entries[i]));
    if (!overridden) entries.push_back(text);
  }
  ::FreeEnvironmentStringsW(block);
  std::wstring joined;
  for (const auto& entry : entries) joined += entry + L'\0';
  // The extra NUL ends the block after the last entry's own NUL.
  return joined + L'\0';
}

// Resets the handle to nullptr, so a second close of the same handle does nothing.
void close(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

// Built into, or copied to, the same folder as the suite that starts it.
std::string dispatch_harness_program() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const auto program =
      std::filesystem::path(std::wstring(self, length)).parent_path() / "paneloom-dispatch-harness.exe";
  const std::u8string text = program.u8string();
  // The path's UTF-8 bytes are copied into a plain std::string, which callers turn back to UTF-16.
  return std::string(text.begin(), text.end());
}

struct HarnessChild::Handles {
  HANDLE process = nullptr;
  HANDLE to_harness = nullptr;
  HANDLE from_harness = nullptr;
  bool exited = false;
};

HarnessChild::HarnessChild(const std::vector<std::string>& entries, Environment kind)
    : handles_(std::make_unique<Handles>()) {
  // Only the child's ends are inherited.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr;
  HANDLE child_output = nullptr;
  // Both pipes are made inheritable; the two calls after this take inheritance back from the
  // parent's ends.
  if (!::CreatePipe(&child_input, &handles_->to_harness, &inherited, 0) ||
      !::CreatePipe(&handles_->from_harness, &child_output, &inherited, 0))
    throw std::runtime_error("pipe");
  ::SetHandleInformation(handles_->to_harness, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(handles_->from_harness, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::wstring program = *platform::os::to_utf16(dispatch_harness_program());
  // The quotes keep a program path that contains spaces as one argument.
  std::wstring command_line = L"\"" + program + L"\"";
  std::wstring environment = environment_block(entries, kind);
  PROCESS_INFORMATION started{};
  // The environment block is wide text, so CREATE_UNICODE_ENVIRONMENT is needed.
  const BOOL created =
      ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &started);
  ::CloseHandle(child_input);
  ::CloseHandle(child_output);
  if (!created) throw std::runtime_error("cannot start the harness");
  ::CloseHandle(started.hThread);
  handles_->process = started.hProcess;
}

HarnessChild::~HarnessChild() {
  close_input();
  close(handles_->from_harness);
  // exited is set only by wait_exit; otherwise the child is terminated with code 1 and waited for.
  if (handles_->process != nullptr && !handles_->exited) {
    ::TerminateProcess(handles_->process, 1);
    ::WaitForSingleObject(handles_->process, INFINITE);
  }
  close(handles_->process);
}

bool HarnessChild::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!::WriteFile(handles_->to_harness, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote == 0)
      return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

void HarnessChild::close_input() { close(handles_->to_harness); }

std::optional<std::string> HarnessChild::read(std::chrono::milliseconds timeout) {
  // Anonymous pipes have no waiting read with a time limit: look until something is there.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    DWORD available = 0;
    // The peek fails once the harness has closed its output, which ends reading.
    if (!::PeekNamedPipe(handles_->from_harness, nullptr, 0, nullptr, &available, nullptr))
      return std::nullopt;  // the harness closed its output
    if (available > 0) break;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Checks again every 2 ms until data arrives or the deadline passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  char chunk[4096];
  DWORD got = 0;
  if (!::ReadFile(handles_->from_harness, chunk, sizeof chunk, &got, nullptr) || got == 0)
    return std::nullopt;
  return std::string(chunk, got);
}

int HarnessChild::wait_exit() {
  if (::WaitForSingleObject(handles_->process, INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  if (!::GetExitCodeProcess(handles_->process, &code)) return -1;
  // Marks the code as collected, so the destructor does not terminate the process.
  handles_->exited = true;
  return static_cast<int>(code);
}

}  // namespace paneloom::testing

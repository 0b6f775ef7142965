#include "platform/pty/win32_process.h"

#include <algorithm>
#include <vector>

#include "base/decode_errors.h"
#include "platform/os/os_error.h"
#include "platform/os/paths.h"
#include "platform/os/win32_text.h"
#include "platform/pty/command_text.h"
#include "platform/pty/win32_handle.h"
#include "platform/pty/win32_program_lookup.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;
using platform::os::UniqueHandle;

std::string last_error_text() { return os_error_text(static_cast<int>(::GetLastError())); }

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool is_folder(const std::string& path) {
  const auto wide = platform::os::to_utf16(path);
  if (path.empty() || holds_nul(path) || !wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Win32Killer final : public ShellKiller {
 public:
  explicit Win32Killer(UniqueHandle process) : process_(std::move(process)) {}

  Status kill() override {
    if (!::TerminateProcess(process_.get(), 1)) return Err{last_error_text()};
    return ok_status();
  }

 private:
  UniqueHandle process_;
};

class Win32ShellProcess final : public ShellProcess {
 public:
  explicit Win32ShellProcess(UniqueHandle process) : process_(std::move(process)) {}

  ~Win32ShellProcess() override {
    if (!waited_) ::TerminateProcess(process_.get(), 1);
  }

  Result<std::uint32_t> wait() override {
    waited_ = true;
    if (::WaitForSingleObject(process_.get(), INFINITE) == WAIT_FAILED) return Err{last_error_text()};
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code)) return Err{last_error_text()};
    return static_cast<std::uint32_t>(code);
  }

  std::unique_ptr<ShellKiller> clone_killer() override {
    UniqueHandle copy = duplicate_handle(process_.get());
    return std::make_unique<Win32Killer>(std::move(copy));
  }

  std::optional<std::uint32_t> process_id() const override {
    const DWORD id = ::GetProcessId(process_.get());
    if (id == 0) return std::nullopt;
    return static_cast<std::uint32_t>(id);
  }

 private:
  UniqueHandle process_;
  bool waited_ = false;
};

// The start-up attribute list that names the pseudo-console, deleted on every path.
class ConsoleAttributeList {
 public:
  ConsoleAttributeList() {
    SIZE_T size = 0;
    // This first call only tells the size, and fails doing so.
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
  }
  ConsoleAttributeList(const ConsoleAttributeList&) = delete;
  ConsoleAttributeList& operator=(const ConsoleAttributeList&) = delete;
  ~ConsoleAttributeList() {
    if (initialized_) ::DeleteProcThreadAttributeList(get());
  }

  Status name_console(HPCON console) {
    SIZE_T size = storage_.size();
    if (!::InitializeProcThreadAttributeList(get(), 1, 0, &size))
      return Err{"InitializeProcThreadAttributeList failed: " + last_error_text()};
    initialized_ = true;
    if (!::UpdateProcThreadAttribute(get(), 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof(HPCON),
                                     nullptr, nullptr))
      return Err{"UpdateProcThreadAttribute failed: " + last_error_text()};
    return ok_status();
  }

  LPPROC_THREAD_ATTRIBUTE_LIST get() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<std::byte> storage_;
  bool initialized_ = false;
};

Err refused_argument(std::string_view text) {
  return Err{"invalid encoding for command line argument " + base::quote_string(text)};
}

// A NUL would end the text early; bytes that are not UTF-8 have no UTF-16 form.
bool holds_text(std::string_view text) { return !holds_nul(text) && platform::os::to_utf16(text); }

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Safe bare on cmd.exe's line: none of them starts a command, a redirection, a quote or a split.
bool stays_bare_for_cmd(char c) {
  return is_ascii_letter_or_digit(c) || static_cast<unsigned char>(c) >= 0x80 ||
         std::string_view("#$*+-./:?@\\_").find(c) != std::string_view::npos;
}

std::string batch_argument(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), stays_bare_for_cmd)) return std::string(text);
  // Between quotes cmd.exe reads & | < > ^ ( ) literally; a doubled quote closes and reopens them.
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  out += '"';
  return out;
}

Err refused_batch_argument(std::string_view text) {
  return Err{"batch file argument holding % or a line break cannot be passed safely: " +
             base::quote_string(text)};
}

bool cmd_would_act_on(std::string_view text) { return text.find_first_of("%\r\n") != std::string_view::npos; }

std::optional<std::wstring> system_cmd_path() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(folder, length) + L"\\cmd.exe";
}

}  // namespace

bool is_batch_file(std::string_view program) {
  while (!program.empty() && (program.back() == '.' || program.back() == ' ')) program.remove_suffix(1);
  if (program.size() < 4) return false;
  std::string extension(program.substr(program.size() - 4));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".bat" || extension == ".cmd";
}

Result<std::string> build_batch_command_line(const std::string& script,
                                             const std::vector<std::string>& args) {
  if (!holds_text(script)) return refused_argument(script);
  if (cmd_would_act_on(script) || script.find('"') != std::string::npos)
    return refused_batch_argument(script);
  // With /s the outer quotes go and the rest is read as written; /d keeps AutoRun commands out,
  // /v:OFF leaves ! alone.
  std::string line = "cmd.exe /d /e:ON /v:OFF /s /c \"\"" + script + "\"";
  for (const auto& arg : args) {
    if (!holds_text(arg)) return refused_argument(arg);
    if (cmd_would_act_on(arg)) return refused_batch_argument(arg);
    line += ' ' + batch_argument(arg);
  }
  line += '"';
  return line;
}

Result<std::string> build_command_line(const std::string& program, const std::vector<std::string>& args) {
  if (!holds_text(program)) return refused_argument(program);
  for (const auto& arg : args)
    if (!holds_text(arg)) return refused_argument(arg);
  return command_line_text(program, args);
}

Result<std::wstring> build_environment_block(const CommandEnvironment& env) {
  std::wstring block;
  for (const auto& [name, value] : env) {
    // A NUL would end the entry early and let the rest read as another variable.
    const auto wide_name = platform::os::to_utf16(name);
    const auto wide_value = platform::os::to_utf16(value);
    if (holds_nul(name) || holds_nul(value) || !wide_name || !wide_value)
      return Err{"invalid encoding for environment variable " + base::quote_string(name)};
    block += *wide_name;
    block += L'=';
    block += *wide_value;
    block += L'\0';
  }
  // An empty block still needs its two terminating NULs.
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

Status check_working_directory(const Command& command) {
  if (!command.cwd()) return ok_status();
  const auto wide = platform::os::to_utf16(*command.cwd());
  if (!wide) return ok_status();  // not text: no folder of that name, so the fallback is taken
  std::wstring_view folder = *wide;
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  if (folder.size() <= kMaxWorkingDirectory) return ok_status();
  return Err{"working directory longer than " + std::to_string(kMaxWorkingDirectory) +
             " characters: " + base::quote_string(*command.cwd())};
}

std::optional<std::string> choose_working_directory(const Command& command) {
  if (command.cwd() && is_folder(*command.cwd())) return command.cwd();
  if (const std::string* profile = command.find_env("USERPROFILE"); profile && is_folder(*profile))
    return *profile;
  return std::nullopt;
}

Result<std::unique_ptr<ShellProcess>> spawn_in_console(HPCON console, const Command& command) {
  std::string program = resolve_program(command.program(), command.env());
  // The system would hand a batch file's line to cmd.exe as it is, to be read again as commands;
  // one that is not there is left to fail as any missing program does.
  const bool batch = is_batch_file(program) && platform::os::is_file(program);
  auto line =
      batch ? build_batch_command_line(program, command.args()) : build_command_line(program, command.args());
  if (!line) return std::move(line).take_error();
  if (batch) {
    auto cmd = system_cmd_path();
    if (!cmd) return Err{"GetSystemDirectoryW failed: " + last_error_text()};
    program = *platform::os::to_utf8(*cmd);
  }
  auto block = build_environment_block(command.env());
  if (!block) return std::move(block).take_error();
  // Checked before the folder is looked at: the system calls would not find it there, and the
  // shell would start somewhere else.
  if (auto checked = check_working_directory(command); !checked) return std::move(checked).take_error();
  const std::optional<std::string> cwd = choose_working_directory(command);
  ConsoleAttributeList attributes;
  if (auto named = attributes.name_console(console); !named) return std::move(named).take_error();

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // The console's streams reach the shell only when its own three handles are left unset.
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = INVALID_HANDLE_VALUE;
  startup.StartupInfo.hStdOutput = INVALID_HANDLE_VALUE;
  startup.StartupInfo.hStdError = INVALID_HANDLE_VALUE;
  startup.lpAttributeList = attributes.get();

  // Each was found to be text above: the arguments and the folder with the line, the program too.
  const std::wstring application = *platform::os::to_utf16(program);
  std::wstring command_line = *platform::os::to_utf16(line.value());
  const std::wstring directory = cwd ? *platform::os::to_utf16(*cwd) : std::wstring();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, block.value().data(),
                        cwd ? directory.c_str() : nullptr, &startup.StartupInfo, &started))
    return Err{"CreateProcessW `" + line.value() + "` in cwd `" + cwd_text(cwd) +
               "` failed: " + last_error_text()};
  ::CloseHandle(started.hThread);
  return std::unique_ptr<ShellProcess>(std::make_unique<Win32ShellProcess>(UniqueHandle(started.hProcess)));
}

}  // namespace paneloom::platform::pty

// Consoles on the Windows pseudo-console.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "platform/os/os_error.h"
#include "platform/pty/pseudo_terminal.h"
#include "platform/pty/win32_console_functions.h"
#include "platform/pty/win32_handle.h"
#include "platform/pty/win32_process.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;
using platform::os::UniqueHandle;

std::string last_error_text() { return os_error_text(static_cast<int>(::GetLastError())); }

// The console's dimensions are SHORTs: a larger one would reach the system as a negative size.
constexpr std::uint16_t kMaxDimension = 32767;

/** What makes the size one the system cannot be given, or nothing. */
std::optional<std::string> size_fault(ConsoleSize size) {
  if (size.cols > kMaxDimension)
    return std::to_string(size.cols) + " columns is more than " + std::to_string(kMaxDimension);
  if (size.rows > kMaxDimension)
    return std::to_string(size.rows) + " rows is more than " + std::to_string(kMaxDimension);
  return std::nullopt;
}

COORD coord_of(ConsoleSize size) { return {static_cast<SHORT>(size.cols), static_cast<SHORT>(size.rows)}; }

std::string hresult_text(HRESULT result) { return std::to_string(static_cast<long>(result)); }

struct Pipe {
  UniqueHandle read_end;
  UniqueHandle write_end;
};

std::optional<Pipe> make_pipe() {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // No security attributes: neither end is inherited by what the host starts.
  if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) return std::nullopt;
  return Pipe{UniqueHandle(read_end), UniqueHandle(write_end)};
}

/**
 * A pipe whose read end is read with OVERLAPPED records, so that a read can wait with a time-out;
 * an anonymous pipe cannot. It is a named pipe of one instance that only this process can open:
 * its name is made of the process id, a counter and a random number, and it refuses remote clients.
 */
std::optional<Pipe> make_overlapped_read_pipe() {
  // What an anonymous pipe holds by default; some systems buffer nothing for a named pipe of size 0.
  constexpr DWORD kPipeBytes = 4096;
  static std::atomic<unsigned> counter{0};
  const std::wstring name = L"\\\\.\\pipe\\paneloom-output-" + std::to_wstring(::GetCurrentProcessId()) +
                            L"-" + std::to_wstring(counter++) + L"-" +
                            std::to_wstring(std::random_device{}());
  UniqueHandle read_end(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBytes, kPipeBytes,
      0, nullptr));
  if (!read_end.valid()) return std::nullopt;
  UniqueHandle write_end(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!write_end.valid()) return std::nullopt;
  return Pipe{std::move(read_end), std::move(write_end)};
}

// Closing waits until the console has written all its output, which waits for the output pump,
// which may wait for the page: so the closing thread (the main one, often) hands the wait on.
void close_in_background(HPCON console) {
  try {
    std::thread(pseudo_console_functions().close, console).detach();
  } catch (const std::system_error&) {
    pseudo_console_functions().close(console);
  }
}

// Both sides of one console hold this; the last to let go closes the console and its pipe ends.
struct ConsoleRecord {
  ConsoleRecord(HPCON pseudo_console, UniqueHandle output, UniqueHandle input, ConsoleSize console_size)
      : console(pseudo_console),
        output_read(std::move(output)),
        input_write(std::move(input)),
        size(console_size) {}
  ConsoleRecord(const ConsoleRecord&) = delete;
  ConsoleRecord& operator=(const ConsoleRecord&) = delete;
  ~ConsoleRecord() { close_in_background(console); }

  const HPCON console;
  const UniqueHandle output_read;
  std::mutex mutex;
  UniqueHandle input_write;
  ConsoleSize size;
};

class Win32Reader final : public OutputReader {
 public:
  Win32Reader(UniqueHandle output, UniqueHandle done) : output_(std::move(output)), done_(std::move(done)) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override { return read_waiting(buffer, INFINITE); }

  Result<std::size_t> read_within(std::span<std::uint8_t> buffer, std::chrono::microseconds wait) override {
    // Rounded up, so that a wait shorter than a millisecond still waits.
    const long long ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return read_waiting(buffer, static_cast<DWORD>(std::clamp<long long>(ms, 0, INFINITE - 1)));
  }

 private:
  // The read waits in the system, without spinning, until output is there or the time is up.
  Result<std::size_t> read_waiting(std::span<std::uint8_t> buffer, DWORD wait_ms) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = done_.get();
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    DWORD read = 0;
    if (!::ReadFile(output_.get(), buffer.data(), wanted, nullptr, &overlapped)) {
      if (::GetLastError() != ERROR_IO_PENDING) return ended_or_failed();
      // Once cancelled, the read still ends: with what had come meanwhile, or with nothing.
      if (::WaitForSingleObject(done_.get(), wait_ms) != WAIT_OBJECT_0)
        ::CancelIoEx(output_.get(), &overlapped);
    }
    if (!::GetOverlappedResult(output_.get(), &overlapped, &read, TRUE)) {
      if (::GetLastError() == ERROR_OPERATION_ABORTED) return std::size_t{0};
      return ended_or_failed();
    }
    return std::size_t{read};
  }

  static Result<std::size_t> ended_or_failed() {
    // The console closed its end: what it wrote has all been read.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
    return Err{last_error_text()};
  }

  UniqueHandle output_;
  UniqueHandle done_;
};

class Win32Writer final : public InputWriter {
 public:
  explicit Win32Writer(UniqueHandle input) : input_(std::move(input)) {}

  Status write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (!enter_write()) return Err{platform::os::cancelled_error_text()};
      DWORD written = 0;
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
      const bool wrote = ::WriteFile(input_.get(), bytes.data(), wanted, &written, nullptr);
      const DWORD error = wrote ? ERROR_SUCCESS : ::GetLastError();
      leave_write();
      if (!wrote) return Err{os_error_text(static_cast<int>(error))};
      if (written == 0) return Err{"failed to write whole buffer"};
      bytes.remove_prefix(written);
    }
    return ok_status();
  }

  void cancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // A cancel that comes just before the write begins is missed; that write then ends when the
    // console, closed right after its writer, stops reading its input.
    if (writing_thread_.valid()) ::CancelSynchronousIo(writing_thread_.get());
  }

 private:
  bool enter_write() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    writing_thread_ = UniqueHandle(::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId()));
    return true;
  }

  void leave_write() {
    std::lock_guard lock(mutex_);
    writing_thread_ = UniqueHandle();
  }

  UniqueHandle input_;
  std::mutex mutex_;
  UniqueHandle writing_thread_;
  bool cancelled_ = false;
};

class Win32Console final : public Console {
 public:
  explicit Win32Console(std::shared_ptr<ConsoleRecord> record) : record_(std::move(record)) {}

  Result<std::unique_ptr<OutputReader>> clone_reader() override {
    UniqueHandle output = duplicate_handle(record_->output_read.get());
    if (!output.valid()) return Err{last_error_text()};
    UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done.valid()) return Err{last_error_text()};
    return std::unique_ptr<OutputReader>(std::make_unique<Win32Reader>(std::move(output), std::move(done)));
  }

  Result<std::unique_ptr<InputWriter>> take_writer() override {
    std::lock_guard lock(record_->mutex);
    if (!record_->input_write.valid()) return Err{"writer already taken"};
    return std::unique_ptr<InputWriter>(std::make_unique<Win32Writer>(std::move(record_->input_write)));
  }

  Status resize(ConsoleSize size) override {
    const std::string failed =
        "failed to resize console to " + std::to_string(size.cols) + "x" + std::to_string(size.rows) + ": ";
    if (auto fault = size_fault(size)) return Err{failed + *fault};
    std::lock_guard lock(record_->mutex);
    if (const HRESULT result = pseudo_console_functions().resize(record_->console, coord_of(size));
        FAILED(result))
      return Err{failed + "HRESULT: " + hresult_text(result)};
    record_->size = size;
    return ok_status();
  }

  ConsoleSize size() const override {
    std::lock_guard lock(record_->mutex);
    return record_->size;
  }

 private:
  std::shared_ptr<ConsoleRecord> record_;
};

class Win32ShellSide final : public ShellSide {
 public:
  explicit Win32ShellSide(std::shared_ptr<ConsoleRecord> record) : record_(std::move(record)) {}

  Result<std::unique_ptr<ShellProcess>> spawn(const Command& command) override {
    return spawn_in_console(record_->console, command);
  }

 private:
  std::shared_ptr<ConsoleRecord> record_;
};

}  // namespace

Result<ConsolePair> open_console(ConsoleSize size) {
  const PseudoConsoleFunctions& functions = pseudo_console_functions();
  if (!functions.complete()) return Err{"this system has no pseudo console"};
  if (auto fault = size_fault(size)) return Err{"failed to create psuedo console: " + *fault};
  auto input = make_pipe();
  if (!input) return Err{"failed to create a pipe"};
  auto output = make_overlapped_read_pipe();
  if (!output) return Err{"failed to create a pipe"};
  HPCON console = nullptr;
  const HRESULT result =
      functions.create(coord_of(size), input->read_end.get(), output->write_end.get(),
                       PSEUDOCONSOLE_RESIZE_QUIRK | PSEUDOCONSOLE_WIN32_INPUT_MODE, &console);
  if (FAILED(result)) return Err{"failed to create psuedo console: HRESULT " + hresult_text(result)};
  // The console holds its own copies of these two ends; the host's would keep the pipes open.
  input->read_end.close();
  output->write_end.close();

  auto record = std::make_shared<ConsoleRecord>(console, std::move(output->read_end),
                                                std::move(input->write_end), size);
  ConsolePair pair;
  pair.console = std::make_unique<Win32Console>(record);
  pair.shell_side = std::make_unique<Win32ShellSide>(std::move(record));
  return pair;
}

}  // namespace paneloom::platform::pty

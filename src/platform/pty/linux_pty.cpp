// Consoles on POSIX pseudo-terminals, their notices Linux eventfds.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>

#include "platform/os/os_error.h"
#include "platform/os/unique_fd.h"
#include "platform/pty/posix_shell_start.h"
#include "platform/pty/pseudo_terminal.h"

namespace paneloom::platform::pty {
namespace {

using platform::os::os_error_text;
using platform::os::UniqueFd;

Err os_failure(const char* call, int code) {
  return Err{std::string(call) + " failed: " + os_error_text(code)};
}

// The notices below stand in for the pipes a console has on other systems, and fail with their text.
constexpr const char* kPipeFailed = "failed to create a pipe";

// The terminal's controlling side, shared by the console record, its readers and its writer, so
// that a session holds it once; the terminal is closed when the last of them lets go.
using SharedFd = std::shared_ptr<const UniqueFd>;

// A flag raised once and waited for in poll: an eventfd, one descriptor.
class Notice {
 public:
  static std::optional<Notice> make() {
    UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd.valid()) return std::nullopt;
    return Notice(std::move(fd));
  }

  void raise() const {
    const std::uint64_t one = 1;
    // Non-blocking, and a raised notice stays raised: a refused write loses nothing.
    (void)!::write(fd_.get(), &one, sizeof one);
  }

  bool raised() const {
    pollfd fd{fd_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }

  int fd() const { return fd_.get(); }

 private:
  explicit Notice(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// Both sides of one console hold this; the console is released when the last of them lets go.
struct ConsoleRecord {
  // Tells the readers the console was released even while the shell (or something it left behind)
  // keeps the terminal open.
  ~ConsoleRecord() {
    if (released) released->raise();
  }

  // Non-blocking, so that readers and the writer wait in poll, where a notice can reach them.
  SharedFd master;
  std::shared_ptr<const Notice> released;
  std::mutex mutex;
  ConsoleSize size;
  bool writer_taken = false;
};

class PosixReader final : public OutputReader {
 public:
  PosixReader(SharedFd master, std::shared_ptr<const Notice> released)
      : master_(std::move(master)), released_(std::move(released)) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override { return read_until(buffer, {}); }

  Result<std::size_t> read_within(std::span<std::uint8_t> buffer, std::chrono::microseconds wait) override {
    return read_until(buffer, std::chrono::steady_clock::now() + wait);
  }

 private:
  /** Reads, waiting for output until the deadline (for ever without one); 0 also when it passed. */
  Result<std::size_t> read_until(std::span<std::uint8_t> buffer,
                                 std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
      const ssize_t n = ::read(master_->get(), buffer.data(), buffer.size());
      if (n > 0) return static_cast<std::size_t>(n);
      // The terminal reads as EIO once no process holds its shell side open any more.
      if (n == 0 || errno == EIO) return std::size_t{0};
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return Err{os_error_text(errno)};
      if (draining_) return std::size_t{0};
      timespec left{};
      if (deadline) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            *deadline - std::chrono::steady_clock::now());
        if (ns.count() <= 0) return std::size_t{0};
        left.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
        left.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
      }
      pollfd fds[2] = {{master_->get(), POLLIN, 0}, {released_->fd(), POLLIN, 0}};
      if (::ppoll(fds, 2, deadline ? &left : nullptr, nullptr) < 0 && errno != EINTR)
        return Err{os_error_text(errno)};
      // Released: what is readable now is still delivered, then the output ends.
      if (fds[1].revents != 0) draining_ = true;
    }
  }

  SharedFd master_;
  std::shared_ptr<const Notice> released_;
  bool draining_ = false;
};

class PosixWriter final : public InputWriter {
 public:
  PosixWriter(SharedFd master, Notice cancelled)
      : master_(std::move(master)), cancelled_(std::move(cancelled)) {}

  Status write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (cancelled_.raised()) return Err{os_error_text(ECANCELED)};
      const ssize_t n = ::write(master_->get(), bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) return Err{"failed to write whole buffer"};
      if (errno == EINTR) continue;
      // A pane being freed is cancelled before its shell is ended, so the hangup that follows
      // reads as the cancel it comes from.
      if (cancelled_.raised()) return Err{os_error_text(ECANCELED)};
      if (errno != EAGAIN) return Err{os_error_text(errno)};
      // The console is full: wait until it takes more, or until the writer is cancelled.
      pollfd fds[2] = {{master_->get(), POLLOUT, 0}, {cancelled_.fd(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return Err{os_error_text(errno)};
      if (cancelled_.raised()) return Err{os_error_text(ECANCELED)};
      // Hung up (nothing holds the shell's side open) or failed: it will never take more, and
      // poll would answer at once again and again.
      if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & POLLOUT) == 0)
        return Err{os_error_text(EIO)};
    }
    return ok_status();
  }

  void cancel() override { cancelled_.raise(); }

 private:
  SharedFd master_;
  Notice cancelled_;
};

class PosixConsole final : public Console {
 public:
  explicit PosixConsole(std::shared_ptr<ConsoleRecord> record) : record_(std::move(record)) {}

  Result<std::unique_ptr<OutputReader>> clone_reader() override {
    return std::unique_ptr<OutputReader>(std::make_unique<PosixReader>(record_->master, record_->released));
  }

  Result<std::unique_ptr<InputWriter>> take_writer() override {
    std::lock_guard lock(record_->mutex);
    if (record_->writer_taken) return Err{"writer already taken"};
    auto cancelled = Notice::make();
    if (!cancelled) return Err{kPipeFailed};
    record_->writer_taken = true;
    return std::unique_ptr<InputWriter>(
        std::make_unique<PosixWriter>(record_->master, std::move(*cancelled)));
  }

  Status resize(ConsoleSize size) override {
    std::lock_guard lock(record_->mutex);
    const auto refused = [&](int code) {
      return Err{"failed to resize console to " + std::to_string(size.cols) + "x" +
                 std::to_string(size.rows) + ": " + os_error_text(code)};
    };
    // A terminal takes 0, but a console of no rows or columns is refused, as elsewhere.
    if (size.cols == 0 || size.rows == 0) return refused(EINVAL);
    const winsize ws{size.rows, size.cols, size.pixel_width, size.pixel_height};
    if (::ioctl(record_->master->get(), TIOCSWINSZ, &ws) != 0) return refused(errno);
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

class PosixShellSide final : public ShellSide {
 public:
  PosixShellSide(std::shared_ptr<ConsoleRecord> record, UniqueFd terminal, std::string terminal_path)
      : record_(std::move(record)),
        terminal_(std::move(terminal)),
        terminal_path_(std::move(terminal_path)) {}

  Result<std::unique_ptr<ShellProcess>> spawn(const Command& command) override {
    return spawn_in_terminal(terminal_path_, command, record_->master);
  }

 private:
  std::shared_ptr<ConsoleRecord> record_;
  // Held so that the terminal stays usable until the shell has opened its own.
  UniqueFd terminal_;
  std::string terminal_path_;
};

}  // namespace

Result<ConsolePair> open_console(ConsoleSize size) {
  auto record = std::make_shared<ConsoleRecord>();
  record->size = size;
  // Opened close-on-exec at once, so that no program another thread starts meanwhile inherits it.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.valid()) return os_failure("posix_openpt", errno);
  if (::grantpt(master.get()) != 0) return os_failure("grantpt", errno);
  if (::unlockpt(master.get()) != 0) return os_failure("unlockpt", errno);
  char path[128];
  if (const int rc = ::ptsname_r(master.get(), path, sizeof path); rc != 0)
    return os_failure("ptsname_r", rc);
  UniqueFd terminal(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal.valid()) return os_failure("open", errno);
  const winsize ws{size.rows, size.cols, size.pixel_width, size.pixel_height};
  if (::ioctl(terminal.get(), TIOCSWINSZ, &ws) != 0) return os_failure("ioctl(TIOCSWINSZ)", errno);
  // The pane sends UTF-8: the kernel's line editing must erase a whole character, not its last byte.
  termios modes{};
  if (::tcgetattr(terminal.get(), &modes) != 0) return os_failure("tcgetattr", errno);
  modes.c_iflag |= IUTF8;
  if (::tcsetattr(terminal.get(), TCSANOW, &modes) != 0) return os_failure("tcsetattr", errno);
  const int flags = ::fcntl(master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(master.get(), F_SETFL, flags | O_NONBLOCK) != 0) return os_failure("fcntl", errno);
  auto released = Notice::make();
  if (!released) return Err{kPipeFailed};
  record->master = std::make_shared<const UniqueFd>(std::move(master));
  record->released = std::make_shared<const Notice>(std::move(*released));

  ConsolePair pair;
  pair.console = std::make_unique<PosixConsole>(record);
  pair.shell_side = std::make_unique<PosixShellSide>(record, std::move(terminal), path);
  return pair;
}

}  // namespace paneloom::platform::pty

#pragma once
// The pseudo-terminal layer the PTY manager runs its shells in: open a console of a size, start a
// command in it, read its output, write its input, resize it, wait for and end its shell. Only the
// operations are fixed here, so that another system's console layer can stand beside this one.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/pty/command.h"

namespace paneloom::platform::pty {

struct ConsoleSize {
  std::uint16_t rows = 24;
  std::uint16_t cols = 80;
  std::uint16_t pixel_width = 0;
  std::uint16_t pixel_height = 0;
};

/** An independent handle on a console's output. */
class OutputReader {
 public:
  virtual ~OutputReader() = default;
  /**
   * Blocks until output is there and reads up to `buffer.size()` bytes; 0 means the output has
   * ended: the shell side is closed, or the console was released and what was readable is read.
   */
  virtual Result<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
  /**
   * Like `read`, but waits no longer than `wait` for output; 0 when none came in time or the output
   * has ended (the next `read` tells which).
   */
  virtual Result<std::size_t> read_within(std::span<std::uint8_t> buffer, std::chrono::microseconds wait) = 0;
};

/** The console's input; there is one per console. */
class InputWriter {
 public:
  virtual ~InputWriter() = default;
  /** Writes every byte, waiting while the console accepts none; fails with the system's text. */
  virtual Status write_all(std::string_view bytes) = 0;
  /** From any thread: makes a waiting and every later `write_all` fail promptly. */
  virtual void cancel() = 0;
};

/** Ends a shell process; usable while another thread waits for that process. */
class ShellKiller {
 public:
  virtual ~ShellKiller() = default;
  /**
   * Ends the shell and what runs in its session, as closing its console would, giving them a
   * grace to end by themselves; what ignores the hangup (a job started with nohup) lives on.
   * Returns at once. The shell's wait then reports exit code 1.
   */
  virtual Status kill() = 0;
};

class ShellProcess {
 public:
  /** A process nobody waited for is ended and reaped here, so it never outlives its owner. */
  virtual ~ShellProcess() = default;
  /** Blocks until the process has ended; its exit code as the system's 32 bits. Call once. */
  virtual Result<std::uint32_t> wait() = 0;
  virtual std::unique_ptr<ShellKiller> clone_killer() = 0;
  virtual std::optional<std::uint32_t> process_id() const = 0;
};

/** The controlling side of a console. The console is closed when both sides are released. */
class Console {
 public:
  virtual ~Console() = default;
  virtual Result<std::unique_ptr<OutputReader>> clone_reader() = 0;
  /** The first call hands out the input; every later one fails with "writer already taken". */
  virtual Result<std::unique_ptr<InputWriter>> take_writer() = 0;
  /** A 0 dimension is refused and the console keeps its size. */
  virtual Status resize(ConsoleSize size) = 0;
  virtual ConsoleSize size() const = 0;
};

/** The side of a console that a shell is started in. */
class ShellSide {
 public:
  virtual ~ShellSide() = default;
  /**
   * Starts the command with the console as its controlling terminal and standard streams. A program
   * that cannot be started fails here, never as a process that dies at once.
   */
  virtual Result<std::unique_ptr<ShellProcess>> spawn(const Command& command) = 0;
};

struct ConsolePair {
  std::unique_ptr<Console> console;
  std::unique_ptr<ShellSide> shell_side;
};

Result<ConsolePair> open_console(ConsoleSize size);

}  // namespace paneloom::platform::pty

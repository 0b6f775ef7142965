#pragma once
// The two threads of every session: the output pump and the exit watcher.
#include <chrono>
#include <cstddef>
#include <memory>

#include "base/result.h"
#include "platform/pty/pseudo_terminal.h"
#include "pty/output_finished.h"
#include "shell/output_channel.h"

namespace paneloom::pty {

/** The stack of every thread a session starts: the pump, the watcher and the input writer. */
inline constexpr std::size_t kSessionThreadStackBytes = std::size_t{2} << 20;

/** The largest chunk one read takes, and so one data message carries. */
inline constexpr std::size_t kOutputChunkSize = 8192;

/**
 * How long after the shell's exit its exit message waits for the pump: a process left behind that
 * keeps the terminal open must not hold the exit back.
 */
inline constexpr std::chrono::milliseconds kExitWaitForOutput{200};

/**
 * Sends the output as data messages until it ends, a read fails or a send is refused, then sets
 * `finished`. While output streams, a message waits a moment for what follows and carries several
 * reads, up to a full chunk. A send that blocks holds the reads back, so a flooding shell waits for
 * the page.
 */
void pump_output(std::unique_ptr<platform::pty::OutputReader> reader, shell::OutputChannelPtr channel,
                 std::shared_ptr<OutputFinished> finished);

/**
 * Waits for the shell, then for `output_finished` (at most `kExitWaitForOutput`), then sends one
 * exit message: the code as signed 32 bits, null if the wait failed.
 */
void watch_exit(std::unique_ptr<platform::pty::ShellProcess> process, shell::OutputChannelPtr channel,
                std::shared_ptr<OutputFinished> output_finished);

/**
 * Starts the pump, then the watcher, both detached; each owns what it is given and one share of the
 * channel. When a thread cannot be started the error is the system's text; a process whose watcher
 * could not start is ended and reaped as it is released.
 */
Status start_session_threads(std::unique_ptr<platform::pty::OutputReader> reader,
                             std::unique_ptr<platform::pty::ShellProcess> process,
                             shell::OutputChannelPtr channel);

}  // namespace paneloom::pty

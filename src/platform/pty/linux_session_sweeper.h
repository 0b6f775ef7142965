#pragma once
// The end of a killed shell's session: hung up, given a grace, then killed, as Linux's /proc shows
// what is left of it.
#include <memory>

#include "platform/pty/posix_shell_state.h"

namespace paneloom::platform::pty {

/**
 * Sweeps the session of a shell being killed, on a thread of its own, one for every session: its
 * terminal's foreground group is hung up as a terminal's hangup would, and what is left after the
 * grace is killed, but for what ignores the hangup (the shell excepted, which ends with its pane).
 * `state.sweeping` is cleared, and `state.changed` told, once that is done. Throws
 * std::system_error when its thread cannot start.
 */
void sweep_session(std::shared_ptr<ProcessState> state);

/** A shell being swept has ended: its session is looked at soon rather than at the deadline. */
void hasten_sweeps();

/** With the state's lock held and the shell unreaped: the session killed at once, without a grace. */
void kill_session_now(const ProcessState& state);

}  // namespace paneloom::platform::pty

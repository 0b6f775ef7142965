#pragma once
// The command a pane's shell is started with, composed from its spawn options.
#include "platform/pty/command.h"
#include "pty/spawn_opts.h"

namespace paneloom::pty {

/**
 * The shell, its arguments and working directory; the host's environment, then TERM, COLORTERM and
 * TERM_PROGRAM, then the pane's changes in order, whose values see only the host's environment as
 * changed by the earlier entries.
 */
platform::pty::Command compose_command(const SpawnOpts& opts);

}  // namespace paneloom::pty

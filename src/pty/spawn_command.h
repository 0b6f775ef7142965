#pragma once
// The command a pane's shell is started with, composed from its spawn options.
#include "base/result.h"
#include "platform/pty/command.h"
#include "pty/spawn_opts.h"

namespace paneloom::pty {

/**
 * The shell, its arguments and working directory; the host's environment, then TERM, COLORTERM and
 * TERM_PROGRAM, then the pane's changes in order, whose values see only the host's environment as
 * changed by the earlier entries. Refused with the system's text once the environment passes what
 * the system hands a program (platform::pty::environment_limit()).
 */
Result<platform::pty::Command> compose_command(const SpawnOpts& opts);

}  // namespace paneloom::pty

#pragma once
// A shell started in a terminal session of its own, and its killer.
#include <sys/types.h>

#include <memory>

#include "platform/pty/pseudo_terminal.h"

namespace paneloom::platform::pty {

/**
 * The shell of pid `pid`, which leads its own session; `terminal` (the session's controlling
 * terminal) is held until the shell has ended and its session is swept: the shell is hung up once,
 * by its killer, and not again by the kernel as the terminal's last descriptor closes, which would
 * cut short a shell saving its history. Released unwaited, the shell and its session are killed at
 * once.
 */
std::unique_ptr<ShellProcess> shell_process(pid_t pid, std::shared_ptr<const void> terminal);

}  // namespace paneloom::platform::pty

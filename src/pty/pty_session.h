#pragma once
// One pane's stored session: its input writer, its console and a handle that can end its shell.
#include <memory>

#include "platform/pty/pseudo_terminal.h"
#include "pty/session_writer.h"

namespace paneloom::pty {

/** Freeing a session never ends its shell: the input goes first, then the console, then the killer. */
struct PtySession {
  PtySession(SessionWriter input, std::unique_ptr<platform::pty::Console> pty_console,
             std::unique_ptr<platform::pty::ShellKiller> shell_killer)
      : writer(std::move(input)), console(std::move(pty_console)), killer(std::move(shell_killer)) {}
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() {
    writer.reset();
    console.reset();
    killer.reset();
  }

  std::optional<SessionWriter> writer;
  std::unique_ptr<platform::pty::Console> console;
  std::unique_ptr<platform::pty::ShellKiller> killer;
};

}  // namespace paneloom::pty

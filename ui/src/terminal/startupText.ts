// What a pane's session sends after its shell has started: the working directory, the startup lines
// (typed as one burst of input) and whether the view stays covered while they run.

/** The working directory to hand to the host: trimmed, and null when nothing is left. */
export function startupCwd(cwd: string | null | undefined): string | null {
  const trimmed = (cwd ?? "").trim();
  return trimmed === "" ? null : trimmed;
}

/** The startup commands one per line (LF or CR LF), each trimmed, empty lines dropped. */
export function startupLines(startupCommand: string | null | undefined): string[] {
  return (startupCommand ?? "")
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/** The clear-screen command of a shell: Command Prompt has its own. */
export function clearCommand(shellId: string): string {
  return shellId === "cmd" ? "cls" : "clear";
}

export interface StartupInput {
  /** The one text written to the shell, or null when there is nothing to send. */
  text: string | null;
  /** The booting overlay stays a moment longer so the commands and the clear are not seen. */
  revealWait: boolean;
}

/**
 * The startup lines joined by CR (each line ends as if Enter were pressed), then the clear command when
 * asked for. Clearing without any startup line sends nothing.
 */
export function startupInput(
  startupCommand: string | null | undefined,
  clearAfterStartup: boolean | null | undefined,
  shellId: string,
): StartupInput {
  const lines = startupLines(startupCommand);
  if (lines.length === 0) return { text: null, revealWait: false };
  const clear = clearAfterStartup === true;
  const text = lines.join("\r") + "\r" + (clear ? clearCommand(shellId) + "\r" : "");
  return { text, revealWait: clear };
}

/** How long the overlay stays after the startup commands when the screen is cleared. */
export const REVEAL_WAIT_MS = 1500;

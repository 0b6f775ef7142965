// The lines a pane's session writes into its own terminal, and what an exit does to the pane.

const CRLF = "\r\n";
const RED = "\x1b[31m";
const GREY = "\x1b[90m";
const RESET = "\x1b[0m";

/** A failed start, in red on a line of its own. */
export function spawnFailedLine(text: string): string {
  return CRLF + RED + text + RESET + CRLF;
}

/** The end of the shell, in grey on a line of its own. */
export function exitLine(text: string): string {
  return CRLF + GREY + text + RESET + CRLF;
}

/** The exit code part of the exit line; English in every interface language. */
export function exitSuffix(code: number | null): string {
  return code === null ? "" : ` with code ${code}`;
}

/** The pane closes on "always", and on "onCleanExit" (also when unset) only after exit code 0. */
export function closesOnExit(closeOnExit: string | null | undefined, code: number | null): boolean {
  const rule = closeOnExit ?? "onCleanExit";
  return rule === "always" || (rule === "onCleanExit" && code === 0);
}

/** The host's failure reason as text: it rejects with its error text. */
export function reasonText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

// The text form of both settings files: pretty-printed JSON, two spaces, no final line break.
import type { Checked } from "./paneTree";

// Members whose value is undefined are left out, as the files require.
export function toFileText(document: unknown): string {
  return JSON.stringify(document, null, 2);
}

/** Reads a settings file's text as JSON; a leading byte-order mark (editors add one) is allowed. */
export function readFileJson(text: string): Checked<unknown> {
  try {
    return { ok: true, value: JSON.parse(text.startsWith("\uFEFF") ? text.slice(1) : text) };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

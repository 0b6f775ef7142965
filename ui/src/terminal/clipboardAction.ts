// Right-click in a terminal: copy the selection when there is one, else paste the clipboard's text.
import type { Terminal } from "@xterm/xterm";
import type { TextClipboard } from "../host";

type ClipboardTerminal = Pick<
  Terminal,
  "hasSelection" | "getSelection" | "clearSelection" | "paste"
>;

/** A refused clipboard does nothing. The returned promise never fails. */
export function copyOrPaste(term: ClipboardTerminal, clipboard: TextClipboard): Promise<void> {
  const selection = term.hasSelection() ? term.getSelection() : "";
  if (selection !== "") {
    const written = clipboard.writeText(selection);
    term.clearSelection();
    return written.catch(() => {});
  }
  return clipboard
    .readText()
    .then((text) => {
      if (text !== "") term.paste(text);
    })
    .catch(() => {});
}

// The window's keyboard shortcuts. Keys are told by their physical code, so every chord sits on the
// same keys in every keyboard layout. The first test that holds is the only one that acts.
import { clipboard } from "../host";
import { activePaneId } from "../model/activePaneId";
import { overlayOpen, uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import { getSession } from "../terminal/sessionRegistry";
import { arrowDirections } from "./arrowDirections";

/** The parts of a key-down that the shortcuts look at (the meta key never counts). */
export type ShortcutKey = Pick<KeyboardEvent, "code" | "ctrlKey" | "shiftKey" | "altKey">;

interface Shortcut {
  matches(key: ShortcutKey): boolean;
  /** Acts; answers whether the key's default action is to be prevented. */
  run(key: ShortcutKey): boolean;
}

const ctrlShift = (code: string) => (key: ShortcutKey) =>
  key.ctrlKey && key.shiftKey && key.code === code;
const altShift = (code: string) => (key: ShortcutKey) =>
  key.altKey && key.shiftKey && key.code === code;
const ctrlWithoutAlt =
  (...codes: string[]) =>
  (key: ShortcutKey) =>
    key.ctrlKey && !key.altKey && codes.includes(key.code);

const workspace = () => workspaceStore.getState();
const ui = () => uiStore.getState();
const always = (act: () => void) => () => {
  act();
  return true;
};

function activeTerminal() {
  const paneId = activePaneId(workspace());
  return paneId === null ? undefined : getSession(paneId)?.term;
}

function copySelection(): boolean {
  const term = activeTerminal();
  const selection = term?.getSelection() ?? "";
  if (selection === "") return false;
  clipboard.writeText(selection).catch(() => {});
  return true;
}

type TextField = HTMLInputElement | HTMLTextAreaElement;

/** The text field that has the keys, unless it is a terminal's own input. */
function focusedTextField(): TextField | null {
  const focused = document.activeElement;
  const field =
    focused instanceof HTMLTextAreaElement ||
    (focused instanceof HTMLInputElement && focused.selectionStart !== null);
  if (!field || focused.closest(".terminal-host")) return null;
  return focused;
}

/** Types `text` into the field over its selection, as the web view's own paste would. */
function insertIntoField(field: TextField, text: string): void {
  if (document.activeElement === field && document.execCommand?.("insertText", false, text)) return;
  field.setRangeText(text, field.selectionStart ?? 0, field.selectionEnd ?? 0, "end");
  field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertFromPaste" }));
}

function pasteClipboard(): boolean {
  // The field or terminal of the moment of the key press gets the text, whenever the clipboard answers.
  const field = focusedTextField();
  const term = field ? undefined : activeTerminal();
  if (!field && !term) return true;
  clipboard
    .readText()
    .then((text) => {
      if (text === "") return;
      if (field) insertIntoField(field, text);
      else term!.paste(text);
    })
    .catch(() => {});
  return true;
}

function openSearch(): boolean {
  const paneId = activePaneId(workspace());
  if (paneId === null) return false;
  ui().openSearch(paneId);
  return true;
}

const SHORTCUTS: readonly Shortcut[] = [
  { matches: ctrlShift("KeyT"), run: always(() => workspace().addTab()) },
  { matches: ctrlShift("KeyW"), run: always(() => workspace().closeActivePane()) },
  {
    matches: (key) => key.ctrlKey && key.code === "Tab",
    run: (key) => {
      workspace().activateRelative(key.shiftKey ? -1 : 1);
      return true;
    },
  },
  { matches: altShift("Minus"), run: always(() => workspace().splitActivePane("bottom")) },
  { matches: altShift("Equal"), run: always(() => workspace().splitActivePane("right")) },
  {
    matches: (key) =>
      key.altKey && !key.shiftKey && !key.ctrlKey && arrowDirections(key.code) !== null,
    run: (key) => {
      workspace().focusNeighborPane(arrowDirections(key.code)!);
      return true;
    },
  },
  { matches: ctrlShift("KeyC"), run: copySelection },
  { matches: ctrlShift("KeyV"), run: pasteClipboard },
  { matches: ctrlShift("KeyF"), run: openSearch },
  { matches: ctrlWithoutAlt("Equal", "NumpadAdd"), run: always(() => ui().bumpFontSize(1)) },
  { matches: ctrlWithoutAlt("Minus", "NumpadSubtract"), run: always(() => ui().bumpFontSize(-1)) },
  { matches: ctrlWithoutAlt("Digit0", "Numpad0"), run: always(() => ui().resetFontSize()) },
];

/** While a menu, popover or dialog is open, only the paste acts: into the field that has the keys. */
const pasteIntoField = SHORTCUTS.find((shortcut) => shortcut.run === pasteClipboard)!;

/**
 * Handles one key-down of the window. A chord that acts and prevents its default goes no further, so
 * the focused terminal does not also turn it into input for its shell (a tab for Ctrl+Tab, an escape
 * sequence for the Alt chords). Behind an open overlay the workspace's chords act on nothing.
 */
export function handleShortcut(event: KeyboardEvent): void {
  const shortcut = SHORTCUTS.find((candidate) => candidate.matches(event));
  if (!shortcut) return;
  if (overlayOpen() && (shortcut !== pasteIntoField || focusedTextField() === null)) return;
  if (!shortcut.run(event)) return;
  event.preventDefault();
  event.stopPropagation();
}

/** Listens in the capture phase, before any element of the page (text fields included) sees the key. */
export function installShortcuts(target: Window = window): () => void {
  target.addEventListener("keydown", handleShortcut, true);
  return () => target.removeEventListener("keydown", handleShortcut, true);
}

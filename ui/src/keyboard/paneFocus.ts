// The keys go to the active pane: its terminal takes the keyboard focus whenever the active pane changes
// and whenever the focus has fallen to nothing, unless something floating over the panes holds the keys.
import { activePaneId } from "../model/activePaneId";
import { workspaceStore } from "../model/workspaceStore";
import { mayTakeFocus } from "../terminal/focusRule";
import { getSession } from "../terminal/sessionRegistry";

/** Gives the pane's terminal the keyboard focus when its view is shown and nothing holds the keys. */
export function focusPaneTerminal(paneId: string): void {
  const session = getSession(paneId);
  const host = session?.el.parentElement;
  if (!session || !host || host.clientWidth === 0 || !mayTakeFocus()) return;
  session.term.focus();
}

/** On nothing, or on a button that a press focused: neither takes typed keys. */
function focusIsNowhere(): boolean {
  const focused = document.activeElement;
  return focused === null || focused === document.body || focused instanceof HTMLButtonElement;
}

/**
 * Once the change that dropped the focus is done: when the focus is on nothing that takes keys, the
 * active pane's terminal takes it. Not at the next frame: an idle web view may draw none for half a
 * second, and the keys typed meanwhile would be lost.
 */
export function returnFocusSoon(): void {
  setTimeout(() => {
    const paneId = activePaneId(workspaceStore.getState());
    if (paneId !== null && focusIsNowhere()) focusPaneTerminal(paneId);
  }, 0);
}

function onFocusOut(event: FocusEvent): void {
  // Focus moving to another element names it; null means it fell to the page itself.
  if (event.relatedTarget === null) returnFocusSoon();
}

/** A press on something that takes no focus (a header, a tab) leaves the keys with the active pane. */
export function installFocusReturn(target: Document = document): () => void {
  target.addEventListener("focusout", onFocusOut);
  return () => target.removeEventListener("focusout", onFocusOut);
}

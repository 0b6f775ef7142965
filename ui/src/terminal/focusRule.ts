// Whether a terminal may take the keyboard focus: not while something floats over the panes.
import { overlayOpen } from "../model/uiStore";

const TEXT_ENTRY = "input, textarea, select, [contenteditable]";

/**
 * A terminal may take the focus unless an overlay is open or the user is typing in a field outside the
 * panes (renaming a tab, say); fields inside a pane, its search field included, give way.
 */
export function mayTakeFocus(doc: Document = document): boolean {
  if (overlayOpen()) return false;
  const focused = doc.activeElement;
  return !(focused instanceof Element && focused.matches(TEXT_ENTRY) && !focused.closest(".pane"));
}

// How a terminal view shows a pane's terminal: attaching its element, fitting it to the view's size,
// and giving it the keyboard focus when its pane is the one shown with the ring.
import type { PaneSpawn } from "../model/paneSpawn";
import type { PaneTerminal } from "./paneTerminal";
import { fitAll, fitNextFrame, watchSize } from "./fitBatch";
import { mayTakeFocus } from "./focusRule";
import { ensureSession, getSession } from "./sessionRegistry";

export interface Attachment {
  session: PaneTerminal;
  /** Stops watching and lets go of the element; reports whether the terminal had the keyboard focus. */
  undo(): boolean;
}

/**
 * Puts the pane's terminal (created when it has none) into `container`, taking it from any other view,
 * shows the booting overlay until start-up ends, and fits it now and on every size change.
 */
export function attachSession(
  container: HTMLElement,
  paneId: string,
  spawn: PaneSpawn,
  setBooting: (booting: boolean) => void,
  takeFocus: boolean,
): Attachment {
  const session = ensureSession(paneId, spawn);
  container.appendChild(session.el);
  let undone = false;
  setBooting(!session.isReady);
  if (!session.isReady) {
    void session.ready.then(() => {
      if (!undone) setBooting(false);
    });
  }
  // A hidden tab's container has no size: fitting it would shrink the terminal to nothing.
  fitAll([{ session, container }]);
  const unwatch = watchSize({ session, container });
  if (takeFocus) session.term.focus();
  return {
    session,
    undo() {
      undone = true;
      unwatch();
      const hadFocus = session.el.contains(document.activeElement) || session.hadFocusAtDispose;
      if (session.el.parentElement === container) session.el.remove();
      return hadFocus;
    },
  };
}

/**
 * A field of the pane itself (its search field, opened before the frame came) keeps the keys: the
 * user went there after the pane became the active one.
 */
function ownFieldHasFocus(container: HTMLElement, session: PaneTerminal): boolean {
  const focused = document.activeElement;
  const pane = container.closest(".pane");
  return (
    focused !== null && pane !== null && pane.contains(focused) && !session.el.contains(focused)
  );
}

/**
 * At the next animation frame: fit the pane's terminal, report its size and, for the tab's active pane,
 * give it the keyboard focus, unless the container has no width. Returns the cancel.
 */
export function activateSession(
  container: HTMLElement,
  paneId: string,
  takeFocus: boolean,
): () => void {
  const session = getSession(paneId);
  if (!session) return () => {};
  return fitNextFrame({
    session,
    container,
    then: (fitted) => {
      if (fitted && takeFocus && mayTakeFocus() && !ownFieldHasFocus(container, session))
        session.term.focus();
    },
  });
}

// The map from pane id to its live terminal. A plain map, not a store: sessions outlive the views that
// show them, and nothing re-renders when the map changes.
import type { PaneSpawn } from "../model/paneSpawn";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import { changeFontSize } from "./fitBatch";
import { PaneTerminal, type TerminalOwner } from "./paneTerminal";

const sessions = new Map<string, PaneTerminal>();

/** The pane's terminal; a new one, started from `spawn`, when the pane has none. */
export function ensureSession(paneId: string, spawn: PaneSpawn): PaneTerminal {
  const existing = sessions.get(paneId);
  if (existing) return existing;
  const session = new PaneTerminal(paneId, spawn, uiStore.getState().fontSize, paneOwner);
  sessions.set(paneId, session);
  return session;
}

/** Unregisters and ends a pane's terminal. Disposing a terminal twice ends its shell only once. */
export function disposeSession(paneId: string, session: PaneTerminal): void {
  // A stale terminal must not take a newer one of the same pane out of the registry.
  if (sessions.get(paneId) === session) sessions.delete(paneId);
  session.dispose();
}

export function disposeSessionById(paneId: string): void {
  const session = sessions.get(paneId);
  if (session) disposeSession(paneId, session);
}

export function getSession(paneId: string): PaneTerminal | undefined {
  return sessions.get(paneId);
}

/**
 * Every shown terminal takes the new size over the next frames and reports its size once fitted; the
 * terminals of hidden tabs take it when they are next shown.
 */
export function applyFontSize(fontSize: number): void {
  const shown = [...sessions.values()].flatMap((session) => {
    session.fontSizeDue = fontSize;
    const container = session.el.parentElement;
    return container ? [{ session, container }] : [];
  });
  changeFontSize(shown);
}

/** Ends the terminal of every pane that is no longer in the layout. */
export function pruneSessions(livePaneIds: ReadonlySet<string>): void {
  for (const paneId of [...sessions.keys()]) {
    if (!livePaneIds.has(paneId)) disposeSessionById(paneId);
  }
}

/**
 * The first input after an exit restarts the pane: a fresh terminal comes from the pane's view once the
 * epoch changes. A terminal that was disposed meanwhile (closed, or restarted another way) is left alone.
 */
function restartAfterExit(session: PaneTerminal): void {
  if (sessions.get(session.paneId) !== session) return;
  disposeSession(session.paneId, session);
  workspaceStore.getState().bumpPaneEpoch(session.paneId);
}

/** The layout holds every pane: a shell's exit closes its pane there, and input after it restarts it. */
const paneOwner: TerminalOwner = {
  closePane: (paneId) => workspaceStore.getState().closePane(paneId),
  restart: restartAfterExit,
};

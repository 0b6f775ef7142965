// Shows a pane's terminal in the pane body. The terminal itself lives in the session registry, so this
// view only borrows its element: moving the pane or switching tabs never restarts the shell.
import { memo, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { clipboard } from "../host";
import type { PaneSpawn } from "../model/paneSpawn";
import { copyOrPaste } from "../terminal/clipboardAction";
import type { PaneTerminal } from "../terminal/paneTerminal";
import { activateSession, attachSession } from "../terminal/viewBinding";
import { useTranslate } from "./hooks/useTranslate";

export interface TerminalViewProps {
  paneId: string;
  spawn: PaneSpawn;
  /** The pane's restart counter: a change attaches a fresh terminal. */
  epoch: number;
  /** The pane's tab is the active tab. */
  active: boolean;
  /** The pane is its tab's active pane: shown, its terminal takes the keys. */
  focused: boolean;
}

function TerminalViewBody({ paneId, spawn, epoch, active, focused }: TerminalViewProps) {
  const t = useTranslate();
  const hostRef = useRef<HTMLDivElement>(null);
  const spawnRef = useRef(spawn);
  const sessionRef = useRef<PaneTerminal | null>(null);
  // A restart replaces the terminal under the user's hands: the new one keeps the keyboard focus.
  const focusedPaneRef = useRef<string | null>(null);
  const [booting, setBooting] = useState(false);

  useLayoutEffect(() => {
    spawnRef.current = spawn;
  }, [spawn]);

  useEffect(() => {
    const attachment = attachSession(
      hostRef.current!,
      paneId,
      spawnRef.current,
      setBooting,
      focusedPaneRef.current === paneId,
    );
    sessionRef.current = attachment.session;
    return () => {
      sessionRef.current = null;
      focusedPaneRef.current = attachment.undo() ? paneId : null;
    };
  }, [paneId, epoch]);

  // Runs before the view's elements leave the page; the attachment is undone only after that. A
  // terminal taken off the page with the focus hears of no blur, and would go on drawing its focused
  // cursor beside that of the terminal that takes the keys next.
  useLayoutEffect(
    () => () => {
      const session = sessionRef.current;
      if (session?.el.contains(document.activeElement)) session.term.blur();
    },
    [paneId, epoch],
  );

  // Also when the ring comes to this pane or it restarts: the keys follow the ring.
  useEffect(
    () => (active ? activateSession(hostRef.current!, paneId, focused) : undefined),
    [active, paneId, focused, epoch],
  );

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    const session = sessionRef.current;
    if (session) void copyOrPaste(session.term, clipboard);
  };

  return (
    <div className="terminal-host-wrap" onContextMenu={onContextMenu}>
      <div className="terminal-host" ref={hostRef} />
      {booting && <div className="terminal-booting">{t("pane.booting")}</div>}
    </div>
  );
}

export const TerminalView = memo(TerminalViewBody);

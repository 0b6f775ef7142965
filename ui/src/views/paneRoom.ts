// A pane's room as drawn, for the split floor: its box, what its header and padding take, and the size
// of its terminal's cells.
import type { PaneRoom } from "../model/splitFloor";
import { getSession } from "../terminal/sessionRegistry";

/** The emulator's scroll bar beside the columns. */
const SCROLL_BAR = 14;
/** A split's separator (the `resize-handle` style). */
const SEPARATOR = 6;

/** Null when the pane is not on the page or its tab is hidden (it has no box at all then). */
export function measurePaneRoom(paneId: string): PaneRoom | null {
  const session = getSession(paneId);
  const host = session?.el.parentElement;
  const pane = host?.closest(".pane");
  if (!session || !host || !pane || pane.getClientRects().length === 0) return null;
  const box = pane.getBoundingClientRect();
  const header = pane.querySelector(".pane-header")?.getBoundingClientRect().height ?? 0;
  const padding = getComputedStyle(host);
  const px = (value: string) => parseFloat(value) || 0;
  const screen = session.root.querySelector(".xterm-screen")?.getBoundingClientRect();
  const { cols, rows } = session.term;
  const fontSize = session.term.options.fontSize ?? 14;
  // A terminal not drawn yet has no screen: its cells are about as wide and high as its font says.
  const cellWidth = screen && screen.width > 0 ? screen.width / cols : fontSize * 0.6;
  const cellHeight = screen && screen.height > 0 ? screen.height / rows : fontSize * 1.2;
  return {
    width: box.width,
    height: box.height,
    chromeHeight: header + px(padding.paddingTop) + px(padding.paddingBottom),
    chromeWidth: px(padding.paddingLeft) + px(padding.paddingRight) + SCROLL_BAR,
    cellWidth,
    cellHeight,
    separator: SEPARATOR,
  };
}

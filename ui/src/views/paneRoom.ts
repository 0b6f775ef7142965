// A pane's room as drawn, for the split floor: its box, what its header and padding take, and the size
// of its terminal's cells.
import type { PaneRoom } from "../model/splitFloor";
import { getSession } from "../terminal/sessionRegistry";
import { terminalOptions } from "../terminal/terminalTheme";

/** The emulator's scroll bar beside the columns. */
const SCROLL_BAR = 14;
/** A split's separator (the `resize-handle` style). */
const SEPARATOR = 6;
/** The pane header's height and the terminal host's padding (`pane-header`, `terminal-host`). */
const HEADER = 24;
const HOST_PADDING = { top: 8, right: 4, bottom: 8, left: 12 };

/** A terminal not drawn yet has no screen: its cells are about as wide and high as its font says. */
function estimatedCell(fontSize: number): { cellWidth: number; cellHeight: number } {
  return { cellWidth: fontSize * 0.6, cellHeight: fontSize * 1.2 };
}

/**
 * The tab's pane area before any pane is drawn, told as one pane's room: the window below the title
 * bar, the header, padding and scroll bar every pane has, and cells of the font size at the
 * terminals' line height. The fit counts whole pixels of a terminal's box, so a pixel of each is
 * chrome too. Null while the window has no size.
 */
export function estimateTabRoom(fontSize: number): PaneRoom | null {
  const titleBar = parseFloat(
    getComputedStyle(document.documentElement).getPropertyValue("--titlebar-h"),
  );
  const width = window.innerWidth;
  const height = window.innerHeight - (Number.isFinite(titleBar) ? titleBar : 0);
  if (!(width > 0 && height > 0)) return null;
  const cell = estimatedCell(fontSize);
  return {
    width,
    height,
    chromeHeight: HEADER + HOST_PADDING.top + HOST_PADDING.bottom + 1,
    chromeWidth: HOST_PADDING.left + HOST_PADDING.right + SCROLL_BAR + 1,
    cellWidth: cell.cellWidth,
    cellHeight: cell.cellHeight * (terminalOptions(fontSize).lineHeight ?? 1),
    separator: SEPARATOR,
  };
}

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
  const estimate = estimatedCell(fontSize);
  const cellWidth = screen && screen.width > 0 ? screen.width / cols : estimate.cellWidth;
  const cellHeight = screen && screen.height > 0 ? screen.height / rows : estimate.cellHeight;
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

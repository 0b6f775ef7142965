// One pane room for the split floor's tests: cells of 8 × 17 px under 40 px of header and padding,
// beside 30 px of padding and scroll bar, with 6 px separators. A pane at the floor is 110 × 74 px.
import type { PaneRoom } from "../model/splitFloor";

export const testCells = {
  cellWidth: 8,
  cellHeight: 17,
  chromeHeight: 40,
  chromeWidth: 30,
  separator: 6,
} as const;

export function paneRoom(width: number, height: number): PaneRoom {
  return { width, height, ...testCells };
}

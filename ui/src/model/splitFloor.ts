// The smallest pane a split may leave: its header over a terminal of a few rows and columns. A split
// or a move of a pane that would leave either half smaller is not made, so panes never vanish.
import { leafRects, removeLeaf, type PaneNode } from "./paneTree";

/** What a pane still shows at the least: this many rows and columns of its terminal, under its header. */
export const FLOOR_ROWS = 2;
export const FLOOR_COLS = 10;

/** A pane as drawn, in CSS pixels. */
export interface PaneRoom {
  width: number;
  height: number;
  /** What the pane's height holds besides its terminal's rows: header and padding. */
  chromeHeight: number;
  /** What its width holds besides the columns: padding and the scroll bar. */
  chromeWidth: number;
  cellWidth: number;
  cellHeight: number;
  /** The separator a split puts between its two halves. */
  separator: number;
}

export type SplitEdge = "left" | "right" | "top" | "bottom";

/** The least box that shows the floor's rows and columns with the chrome and cells of `room`. */
export function floorSize(room: PaneRoom): { width: number; height: number } {
  return {
    width: room.chromeWidth + FLOOR_COLS * room.cellWidth,
    height: room.chromeHeight + FLOOR_ROWS * room.cellHeight,
  };
}

/** Whether both halves of the pane split at `edge` (at 50 %) keep the floor's rows and columns. */
export function splitLeavesRoom(room: PaneRoom, edge: SplitEdge): boolean {
  const floor = floorSize(room);
  if (edge === "left" || edge === "right") return (room.width - room.separator) / 2 >= floor.width;
  return (room.height - room.separator) / 2 >= floor.height;
}

type Measure = (paneId: string) => PaneRoom | null;

let measure: Measure = () => null;

/** Installs how a pane's room is measured (the views know it); null from it means "not shown". */
export function setPaneRoomMeasure(next: Measure): void {
  measure = next;
}

/** Whether splitting the pane at `edge` keeps the floor; a pane that is not shown may be split. */
export function paneHasRoomToSplit(paneId: string, edge: SplitEdge): boolean {
  const room = measure(paneId);
  return room === null || splitLeavesRoom(room, edge);
}

/**
 * Whether moving the source pane to the `edge` of the target pane keeps the floor. The target is
 * halved after the source has left its place, so it first grows by the room the source leaves where
 * the source was its neighbour; its room is measured as drawn and scaled as its share of the tab grows.
 * A target that is not shown may take the pane.
 */
export function paneHasRoomToMove(
  tree: PaneNode,
  sourceId: string,
  targetId: string,
  edge: SplitEdge,
): boolean {
  const room = measure(targetId);
  if (room === null) return true;
  const rest = removeLeaf(tree, sourceId);
  const before = leafRects(tree).get(targetId);
  const after = rest && leafRects(rest).get(targetId);
  if (!before || !after || before.w <= 0 || before.h <= 0) return splitLeavesRoom(room, edge);
  const grown = {
    ...room,
    width: (room.width * after.w) / before.w,
    height: (room.height * after.h) / before.h,
  };
  return splitLeavesRoom(grown, edge);
}

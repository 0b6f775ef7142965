// The smallest pane a split may leave: its header over a terminal of a few rows and columns. A split
// or a move of a pane that would leave either half smaller is not made, so panes never vanish.
import { leafRects, removeLeaf, type PaneNode, type PaneSplit } from "./paneTree";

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

/** Whether both halves of the pane split at `edge` (at 50 %) keep the floor's rows and columns. */
export function splitLeavesRoom(room: PaneRoom, edge: SplitEdge): boolean {
  if (edge === "left" || edge === "right") {
    const half = (room.width - room.separator) / 2;
    return half - room.chromeWidth >= FLOOR_COLS * room.cellWidth;
  }
  const half = (room.height - room.separator) / 2;
  return half - room.chromeHeight >= FLOOR_ROWS * room.cellHeight;
}

/** A box in CSS pixels. */
export interface Extent {
  width: number;
  height: number;
}

/**
 * The least box that holds every pane of the subtree at `pane` (one pane at the floor) with the
 * separators between them: side by side the widths add up, stacked the heights.
 */
export function subtreeFloor(node: PaneNode, pane: Extent, separator: number): Extent {
  if (node.kind === "leaf") return pane;
  const [a, b] = node.children.map((child) => subtreeFloor(child, pane, separator));
  return node.direction === "row"
    ? { width: a.width + separator + b.width, height: Math.max(a.height, b.height) }
    : { width: Math.max(a.width, b.width), height: a.height + separator + b.height };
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

/** What a restored layout is drawn in: the tab's area, one pane at the floor, the separators. */
export interface LayoutRoom {
  area: Extent;
  pane: Extent;
  separator: number;
}

let layoutRoom: () => LayoutRoom | null = () => null;

/** Installs how the room of a restored layout is told (the views know it); null: not known. */
export function setLayoutRoom(next: () => LayoutRoom | null): void {
  layoutRoom = next;
}

/** Whether every pane keeps half the floor or more: smaller ones have all but vanished. */
function noPaneVanishes(node: PaneNode, box: Extent, room: LayoutRoom): boolean {
  if (node.kind === "leaf")
    return box.width >= room.pane.width / 2 && box.height >= room.pane.height / 2;
  const along = node.direction === "row" ? "width" : "height";
  const rest = box[along] - room.separator;
  const total = node.sizes[0] + node.sizes[1];
  return node.children.every((child, i) =>
    noPaneVanishes(child, { ...box, [along]: (rest * node.sizes[i]) / total }, room),
  );
}

/** Every split shares its room out as its two sides need it at the floor. */
function sharedByNeed(node: PaneNode, room: LayoutRoom): PaneNode {
  if (node.kind === "leaf") return node;
  const along = node.direction === "row" ? "width" : "height";
  const [a, b] = node.children.map(
    (child) => subtreeFloor(child, room.pane, room.separator)[along],
  );
  const first = Math.round((1000 * a) / (a + b)) / 10;
  const children = node.children.map((child) => sharedByNeed(child, room)) as PaneSplit["children"];
  return { ...node, sizes: [first, Math.round(10 * (100 - first)) / 10], children };
}

/**
 * A restored tree (a hand-made file may be deeper than the splits make) in which some pane would have
 * less than half the floor gets at every split the shares its two sides need at the floor, so that each
 * pane has its room when the window holds them all and a part of it when not. Any other tree stays as
 * it is (a panel dragged to its tenth may be below the floor), as does one whose room is not known.
 */
export function spreadForFloor(tree: PaneNode): PaneNode {
  const room = layoutRoom();
  if (room === null || noPaneVanishes(tree, room.area, room)) return tree;
  return sharedByNeed(tree, room);
}

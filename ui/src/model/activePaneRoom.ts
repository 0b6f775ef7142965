// A layout read from a file may nest deeper than splits make, so that the pane with the keys is drawn
// a few pixels wide and what is typed runs where nobody sees it. Before the layout is first drawn,
// the splits above that pane give it the floor's room where the tab holds it; nothing else changes.
import { setSplitSizes, type PaneNode, type PaneSplit, type SplitDirection } from "./paneTree";
import { floorSize, type PaneRoom } from "./splitFloor";

/** No panel is drawn smaller than this share (percent) of its group. */
export const MIN_PANEL_SHARE = 10;
const MAX_PANEL_SHARE = 100 - MIN_PANEL_SHARE;

/** Lets a share that lands a rounding error short or long count as met. */
const SLACK = 1e-6;

interface Step {
  split: PaneSplit;
  /** Which child the active pane is under. */
  side: 0 | 1;
}

function pathTo(node: PaneNode, leafId: string): Step[] | null {
  if (node.kind === "leaf") return node.id === leafId ? [] : null;
  for (const side of [0, 1] as const) {
    const below = pathTo(node.children[side], leafId);
    if (below) return [{ split: node, side }, ...below];
  }
  return null;
}

/** The percent of its group the active side is drawn at; sizes that say nothing sure count as none. */
function drawnShare({ split, side }: Step): number {
  const [a, b] = split.sizes;
  const total = a + b;
  if (!(a >= 0 && b >= 0 && total > 0 && Number.isFinite(total))) return 0;
  return (100 * split.sizes[side]) / total;
}

/** The least extent along `direction` that holds every pane of `node` at `pane`, the floor's. */
function floorAlong(
  node: PaneNode,
  direction: SplitDirection,
  pane: number,
  separator: number,
): number {
  if (node.kind === "leaf") return pane;
  const [a, b] = node.children.map((child) => floorAlong(child, direction, pane, separator));
  return node.direction === direction ? a + separator + b : Math.max(a, b);
}

/**
 * Raises the active side's shares of the splits `steps` (indexes into `path`, root first, all split
 * one way, along which the tab is `whole` long) until the active pane's extent reaches `need`. The nearest split gives first, so
 * the change stays beside the pane. A first round takes only what each other side can spare above its
 * own floor; a second one takes down to the panels' minimum.
 */
function widen(
  path: readonly Step[],
  steps: readonly number[],
  shares: number[],
  whole: number,
  need: number,
  separator: number,
): void {
  /** The active side's extent before the step at `k`; at `steps.length`, the pane's own. */
  const extentBefore = (k: number) => {
    let extent = whole;
    for (let j = 0; j < k; j++) extent = (Math.max(0, extent - separator) * shares[steps[j]]) / 100;
    return extent;
  };
  for (const spareOnly of [true, false]) {
    for (let k = steps.length - 1; k >= 0; k--) {
      if (extentBefore(steps.length) >= need - SLACK) return;
      const spread = extentBefore(k) - separator;
      if (spread <= 0) continue;
      // What this split has to leave the active side for the splits below it to reach the need.
      let wanted = need;
      for (let j = steps.length - 1; j > k; j--)
        wanted = (100 * wanted) / shares[steps[j]] + separator;
      const { split, side } = path[steps[k]];
      const other = spareOnly
        ? floorAlong(split.children[1 - side], split.direction, need, separator)
        : 0;
      const most = Math.min(MAX_PANEL_SHARE, Math.floor(100 * (1 - other / spread) + SLACK));
      const share = Math.min(
        most,
        Math.max(MIN_PANEL_SHARE, Math.ceil((100 * wanted) / spread - SLACK)),
      );
      if (share > shares[steps[k]]) shares[steps[k]] = share;
    }
  }
}

/**
 * The tree with the active pane given at least the floor's rows and columns in a tab of `room`'s
 * width and height, as far as the splits above it allow, each at whole percents within the panels'
 * bounds. Only those splits change; a tree whose active pane has its room is returned as it is.
 */
export function roomForActivePane(tree: PaneNode, activeLeafId: string, room: PaneRoom): PaneNode {
  const path = pathTo(tree, activeLeafId);
  if (!path) return tree;
  const floor = floorSize(room);
  const shares = path.map(drawnShare);
  const axes = [
    ["row", room.width, floor.width],
    ["column", room.height, floor.height],
  ] as const;
  for (const [direction, whole, need] of axes) {
    const steps = path.flatMap((step, i) => (step.split.direction === direction ? [i] : []));
    widen(path, steps, shares, whole, need, room.separator);
  }
  let mended = tree;
  path.forEach(({ split, side }, i) => {
    if (shares[i] === drawnShare(path[i])) return;
    const rest = 100 - shares[i];
    mended = setSplitSizes(mended, split.id, side === 0 ? [shares[i], rest] : [rest, shares[i]]);
  });
  return mended;
}

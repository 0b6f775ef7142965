import { paneRoom as tab } from "../test/paneRooms";
import { column, leaf, row } from "../test/trees";
import { MIN_PANEL_SHARE, roomForActivePane } from "./activePaneRoom";
import type { PaneNode, PaneSplit } from "./paneTree";
import { FLOOR_COLS, FLOOR_ROWS, type PaneRoom } from "./splitFloor";

// The test cells' floor: 110 × 74 px.
const floor = { width: 30 + FLOOR_COLS * 8, height: 40 + FLOOR_ROWS * 17 };

/** Every pane's box in pixels as the groups draw it: each split's separator, then its shares. */
function boxes(tree: PaneNode, room: PaneRoom): Map<string, { w: number; h: number }> {
  const out = new Map<string, { w: number; h: number }>();
  const walk = (node: PaneNode, w: number, h: number) => {
    if (node.kind === "leaf") return void out.set(node.id, { w, h });
    const f = node.sizes[0] / (node.sizes[0] + node.sizes[1]);
    const [a, b] = node.children;
    if (node.direction === "row") {
      const rest = Math.max(0, w - room.separator);
      walk(a, rest * f, h);
      walk(b, rest * (1 - f), h);
    } else {
      const rest = Math.max(0, h - room.separator);
      walk(a, w, rest * f);
      walk(b, w, rest * (1 - f));
    }
  };
  walk(tree, room.width, room.height);
  return out;
}

const atFloor = (box: { w: number; h: number } | undefined) =>
  box !== undefined && box.w >= floor.width - 1e-9 && box.h >= floor.height - 1e-9;

function splits(node: PaneNode): PaneSplit[] {
  return node.kind === "leaf" ? [] : [node, ...node.children.flatMap(splits)];
}

/** The ids of the splits above the leaf. */
function pathIds(node: PaneNode, leafId: string): string[] | null {
  if (node.kind === "leaf") return node.id === leafId ? [] : null;
  for (const child of node.children) {
    const below = pathIds(child, leafId);
    if (below) return [node.id, ...below];
  }
  return null;
}

/** `count` panes, each split's second side split again the other way: the last pane is the deepest. */
function chain(count: number, level = 0): PaneNode {
  if (count === 1) return leaf(`P${level}`);
  const make = level % 2 ? column : row;
  return make(leaf(`P${level}`), chain(count - 1, level + 1), [50, 50], `S${level}`);
}

/** What every mended tree keeps: only splits above the active pane change, to whole shares in bounds. */
function expectOnlyThePathMended(before: PaneNode, after: PaneNode, activeId: string) {
  const path = new Set(pathIds(before, activeId));
  const kept = new Map(splits(after).map((split) => [split.id, split]));
  for (const split of splits(before)) {
    const now = kept.get(split.id)!;
    expect(now.children.map((c) => c.id)).toEqual(split.children.map((c) => c.id));
    if (!path.has(split.id)) {
      expect(now).toBe(split);
    } else if (now.sizes !== split.sizes) {
      const [a, b] = now.sizes;
      expect(a + b).toBe(100);
      for (const share of now.sizes) {
        expect(Number.isInteger(share)).toBe(true);
        expect(share).toBeGreaterThanOrEqual(MIN_PANEL_SHARE);
        expect(share).toBeLessThanOrEqual(100 - MIN_PANEL_SHARE);
      }
    }
  }
}

test.each<[string, PaneNode, string, PaneRoom]>([
  ["a pane beside another", row(leaf("A"), leaf("B")), "B", tab(1000, 640)],
  ["a chain of seven panes, which the tab holds", chain(7), "P6", tab(1000, 640)],
  ["a pane at exactly the floor", row(leaf("A"), leaf("B"), [50, 50]), "B", tab(226, 74)],
  ["an active pane the file does not hold", chain(14), "gone", tab(1000, 640)],
  ["a single pane in a tab too small for it", leaf("A"), "A", tab(50, 30)],
  ["a pane above 90 % of its group", row(leaf("A"), leaf("B"), [3, 97]), "B", tab(1000, 640)],
])("%s stays as stored", (_, tree, active, room) => {
  const text = JSON.stringify(tree);
  const mended = roomForActivePane(tree, active, room);
  expect(mended).toBe(tree);
  expect(JSON.stringify(mended)).toBe(text);
});

test.each<[string, number, number, number]>([
  ["nine panes", 9, 1000, 640],
  ["fourteen panes", 14, 1000, 640],
  ["fourteen panes in a wide, low tab", 14, 1900, 400],
  ["twenty panes on a big screen", 20, 2560, 1400],
])("in a chain of %s the deepest, active pane reaches the floor", (_, count, width, height) => {
  const tree = chain(count);
  const active = `P${count - 1}`;
  const room = tab(width, height);
  expect(atFloor(boxes(tree, room).get(active))).toBe(false);

  const mended = roomForActivePane(tree, active, room);
  const drawn = boxes(mended, room);
  expect(atFloor(drawn.get(active))).toBe(true);
  expectOnlyThePathMended(tree, mended, active);
  for (const [id, box] of drawn) {
    expect(box.w, id).toBeGreaterThan(0);
    expect(box.h, id).toBeGreaterThan(0);
  }
});

test("what the other sides can spare is taken before any of them goes below the floor", () => {
  const tree = chain(9);
  const room = tab(1000, 640);
  const before = boxes(tree, room);
  const after = boxes(roomForActivePane(tree, "P8", room), room);
  const shown = [...before].filter(([, box]) => atFloor(box));
  expect(shown.length).toBeGreaterThan(4);
  for (const [id] of shown) expect(atFloor(after.get(id)), id).toBe(true);
});

test.each<[string, number, [number, number]]>([
  // 110 px of the 994 px beside the separator are 11.07 %: the next whole percent.
  ["the share it needs", 1000, [12, 88]],
  // 110 px of 1994 px are 5.5 %, less than a panel may be.
  ["no less than the panels' minimum", 2000, [10, 90]],
])("an active pane in a thin first side takes %s from the other side", (_, width, sizes) => {
  const rest = column(leaf("B"), row(leaf("C"), leaf("D")));
  const tree = row(leaf("A"), rest, [3, 97]);
  const mended = roomForActivePane(tree, "A", tab(width, 640)) as PaneSplit;
  expect(mended.sizes).toEqual(sizes);
  expect(mended.children[1]).toBe(rest);
  expect(mended.children[0]).toBe(tree.children[0]);
});

test("a tab too small for the floor gives the active pane the most the bounds allow", () => {
  const tree = chain(5);
  const room = tab(120, 60);
  const mended = roomForActivePane(tree, "P4", room);
  expectOnlyThePathMended(tree, mended, "P4");
  for (const split of splits(mended)) expect(split.sizes).toEqual([10, 90]);
  expect(atFloor(boxes(mended, room).get("P4"))).toBe(false);
});

test("a tab with no room at all leaves the shares in bounds and throws nothing", () => {
  const tree = chain(4);
  const mended = roomForActivePane(tree, "P3", tab(0, 0));
  expectOnlyThePathMended(tree, mended, "P3");
});

test.each<[string, [number, number]]>([
  ["no sizes at all", [0, 0]],
  ["sizes that are no numbers", [NaN, 50]],
  ["a negative size", [-20, 120]],
  ["an endless size", [Infinity, 1]],
])("a split above the active pane with %s gets shares that draw it", (_, sizes) => {
  const tree = row(leaf("A"), column(leaf("B"), leaf("C")), sizes, "outer");
  const room = tab(1000, 640);
  const mended = roomForActivePane(tree, "C", room);
  expectOnlyThePathMended(tree, mended, "C");
  const outer = (mended as PaneSplit).sizes;
  expect(outer.every(Number.isFinite)).toBe(true);
  expect(atFloor(boxes(mended, room).get("C"))).toBe(true);
});

test("sizes that do not add up to 100 count by their ratio", () => {
  // 1 : 3 draws the second side at 75 % of the group, which holds the pane.
  const tree = row(leaf("A"), leaf("B"), [1, 3]);
  expect(roomForActivePane(tree, "B", tab(500, 640))).toBe(tree);
  const thin = row(leaf("A"), leaf("B"), [9, 1]);
  expect((roomForActivePane(thin, "B", tab(500, 640)) as PaneSplit).sizes).toEqual([77, 23]);
});

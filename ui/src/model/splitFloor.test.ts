import { column, leaf, row } from "../test/trees";
import type { PaneNode } from "./paneTree";
import {
  FLOOR_COLS,
  FLOOR_ROWS,
  paneHasRoomToMove,
  setLayoutRoom,
  setPaneRoomMeasure,
  spreadForFloor,
  splitLeavesRoom,
  type PaneRoom,
  type SplitEdge,
} from "./splitFloor";

// Cells of 8 × 17 px; a header and padding of 40 px over the rows, padding and a bar of 30 px beside.
const cells = { cellWidth: 8, cellHeight: 17, chromeHeight: 40, chromeWidth: 30, separator: 6 };
const widthAtFloor = 2 * (30 + FLOOR_COLS * 8) + 6;
const heightAtFloor = 2 * (40 + FLOOR_ROWS * 17) + 6;

function room(width: number, height: number): PaneRoom {
  return { width, height, ...cells };
}

test.each<[string, number, number, SplitEdge, boolean]>([
  ["both halves at the floor's columns", widthAtFloor, 100, "right", true],
  ["a half a pixel short of them", widthAtFloor - 1, 2000, "right", false],
  ["the same to the left", widthAtFloor - 1, 2000, "left", false],
  ["both halves at the floor's rows", 100, heightAtFloor, "bottom", true],
  ["a half short of them", 2000, heightAtFloor - 1, "bottom", false],
  ["the same at the top", 2000, heightAtFloor - 1, "top", false],
  ["a pane already gone", 0, 0, "right", false],
])("%s: %i x %i split %s leaves room: %s", (_, width, height, edge, expected) => {
  expect(splitLeavesRoom(room(width, height), edge)).toBe(expected);
});

describe("moving a pane onto another", () => {
  afterEach(() => setPaneRoomMeasure(() => null));

  // Each pane's box as drawn: the tab is 2 × widthAtFloor - 40 wide and 2 × heightAtFloor - 40 high.
  const tabWidth = 2 * widthAtFloor - 40;
  const tabHeight = 2 * heightAtFloor - 40;
  function drawn(boxes: Record<string, [number, number]>) {
    setPaneRoomMeasure((paneId) => (paneId in boxes ? room(...boxes[paneId]) : null));
  }

  test.each<
    [string, PaneNode, Record<string, [number, number]>, string, string, SplitEdge, boolean]
  >([
    [
      "a half of the tab halved again is too narrow",
      row(leaf("A"), row(leaf("B"), leaf("C"))),
      { B: [tabWidth / 4, tabHeight] },
      "A",
      "B",
      "right",
      false,
    ],
    [
      "the same pane halved the other way keeps its rows",
      row(leaf("A"), row(leaf("B"), leaf("C"))),
      { B: [tabWidth / 4, tabHeight] },
      "A",
      "B",
      "bottom",
      true,
    ],
    [
      "a neighbour first takes the room the source leaves",
      row(leaf("A"), leaf("B")),
      { B: [tabWidth / 2, tabHeight] },
      "A",
      "B",
      "left",
      true,
    ],
    [
      "a pane in the neighbour's subtree grows with it",
      column(leaf("A"), row(leaf("B"), leaf("C"))),
      { B: [tabWidth / 2, tabHeight / 2] },
      "A",
      "B",
      "top",
      true,
    ],
    [
      "a pane beside the source's subtree does not grow",
      row(column(leaf("A"), leaf("C")), leaf("B")),
      { B: [tabWidth / 2, tabHeight] },
      "A",
      "B",
      "right",
      false,
    ],
    ["a target that is not shown", row(leaf("A"), leaf("B")), {}, "A", "B", "right", true],
  ])("%s", (_, tree, boxes, source, target, edge, expected) => {
    drawn(boxes);
    expect(paneHasRoomToMove(tree, source, target, edge)).toBe(expected);
  });
});

describe("a restored layout", () => {
  afterEach(() => setLayoutRoom(() => null));

  const pane = { width: 111, height: 72 };
  /** Split again and again at the newest pane, across then down, into `count` panes. */
  function deep(count: number, level = 0): PaneNode {
    if (count === 1) return leaf(`P${level}`);
    const split = level % 2 ? column : row;
    return split(leaf(`P${level}`), deep(count - 1, level + 1));
  }
  /** Each pane's box as drawn in a tab of `width` × `height`, each split's separator taken first. */
  function boxes(
    node: PaneNode,
    width: number,
    height: number,
  ): { width: number; height: number }[] {
    if (node.kind === "leaf") return [{ width, height }];
    const share = (i: number) => node.sizes[i] / (node.sizes[0] + node.sizes[1]);
    return node.children.flatMap((child, i) =>
      node.direction === "row"
        ? boxes(child, (width - 6) * share(i), height)
        : boxes(child, width, (height - 6) * share(i)),
    );
  }

  test("too deep for its window gives every pane the floor where the window holds them all", () => {
    setLayoutRoom(() => ({ area: { width: 1600, height: 960 }, pane, separator: 6 }));
    const tree = deep(20);
    expect(boxes(tree, 1600, 960).filter((box) => box.width < pane.width).length).toBeGreaterThan(
      5,
    );
    const spread = spreadForFloor(tree);
    const drawn = boxes(spread, 1600, 960);
    expect(drawn).toHaveLength(20);
    for (const box of drawn) {
      expect(box.width).toBeGreaterThanOrEqual(pane.width);
      expect(box.height).toBeGreaterThanOrEqual(pane.height);
    }
  });

  test("too deep even for the floor gives every pane a part of the window", () => {
    setLayoutRoom(() => ({ area: { width: 600, height: 400 }, pane, separator: 6 }));
    const spread = spreadForFloor(deep(20));
    for (const box of boxes(spread, 600, 400)) {
      expect(box.width).toBeGreaterThan(20);
      expect(box.height).toBeGreaterThan(20);
    }
  });

  test.each<[string, PaneNode, { width: number; height: number } | null]>([
    [
      "whose panes keep the floor",
      row(leaf("A"), column(leaf("B"), leaf("C")), [30, 70]),
      { width: 1600, height: 960 },
    ],
    // A panel dragged to its tenth of a small window.
    [
      "with a pane below the floor but not half of it",
      row(leaf("A"), leaf("B"), [90, 10]),
      { width: 800, height: 600 },
    ],
    ["in a room not known", deep(20), null],
  ])("%s stays as it is", (_, tree, area) => {
    setLayoutRoom(() => area && { area, pane, separator: 6 });
    expect(spreadForFloor(tree)).toBe(tree);
  });
});

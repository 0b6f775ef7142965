import {
  FLOOR_COLS,
  FLOOR_ROWS,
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

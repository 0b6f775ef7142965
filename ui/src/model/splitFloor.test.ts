import { paneRoom as room } from "../test/paneRooms";
import { column, leaf, row } from "../test/trees";
import type { PaneNode } from "./paneTree";
import {
  FLOOR_COLS,
  FLOOR_ROWS,
  paneHasRoomToMove,
  setPaneRoomMeasure,
  splitLeavesRoom,
  type SplitEdge,
} from "./splitFloor";

const widthAtFloor = 2 * (30 + FLOOR_COLS * 8) + 6;
const heightAtFloor = 2 * (40 + FLOOR_ROWS * 17) + 6;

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

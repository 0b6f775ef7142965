import { fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { setPaneRoomMeasure } from "../../model/splitFloor";
import { workspaceStore } from "../../model/workspaceStore";
import { paneRoom } from "../../test/paneRooms";
import { column, leaf, row, shape } from "../../test/trees";
import { DRAGGING_BODY_CLASS, pressPaneHeader } from "./paneDrag";
import { paneDragStore } from "./paneDragStore";

vi.mock("../../host", () => import("../../test/fakeHost"));

// The drop zone that the pointer is over, as the page's hit test would report it.
let hit: Element | null = null;

beforeEach(() => {
  document.body.innerHTML = `<div class="drop-zone" id="q-left" data-leaf="Q" data-edge="left"></div>`;
  hit = null;
  document.elementFromPoint = () => hit;
  workspaceStore.setState({
    tabs: [
      { id: "T", title: "t", tree: row(leaf("P"), leaf("Q"), [30, 70], "S"), activeLeafId: "Q" },
    ],
    activeTabId: "T",
  });
});

afterEach(() => {
  // Leaves no press armed for the next test.
  fireEvent.pointerUp(window);
  setPaneRoomMeasure(() => null);
});

const move = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });
const tree = () => shape(workspaceStore.getState().tabs[0].tree);

test.each([
  [3, 0, false],
  [0, -3.9, false],
  [2.8, 2.8, false],
  [4, 0, true],
  [0, -4, true],
  [-2.4, 3.2, true],
])("a_move_of_%s_%s_from_the_press_begins_the_drag_%s", (dx, dy, begins) => {
  pressPaneHeader("P", "first", 100, 50);
  move(100 + dx, 50 + dy);
  expect(paneDragStore.getState().sourceLeafId).toBe(begins ? "P" : null);
  expect(document.body.classList.contains(DRAGGING_BODY_CLASS)).toBe(begins);
});

test("the_move_that_begins_the_drag_already_picks_its_target", () => {
  hit = document.getElementById("q-left");
  pressPaneHeader("P", "first", 100, 50);
  move(104, 50);
  expect(paneDragStore.getState().over).toEqual({ leafId: "Q", edge: "left" });
  expect(paneDragStore.getState().sourceTitle).toBe("first");
});

test("release_over_a_zone_moves_the_pane_there_and_ends_the_drag", () => {
  pressPaneHeader("P", "first", 100, 50);
  move(110, 50);
  hit = document.getElementById("q-left");
  move(300, 50);
  fireEvent.pointerUp(window);
  // The same arrangement, but under a new split with even sizes.
  const tab = workspaceStore.getState().tabs[0];
  expect(tree()).toBe("row[P,Q]");
  expect(tab.tree.id).not.toBe("S");
  expect(tab.tree.kind === "split" && tab.tree.sizes).toEqual([50, 50]);
  expect(tab.activeLeafId).toBe("P");
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  expect(document.body.classList.contains(DRAGGING_BODY_CLASS)).toBe(false);
});

test("release_before_the_threshold_changes_nothing_and_stops_listening", () => {
  hit = document.getElementById("q-left");
  const before = workspaceStore.getState().tabs;
  pressPaneHeader("P", "first", 100, 50);
  move(102, 51);
  fireEvent.pointerUp(window);
  move(200, 50);
  expect(workspaceStore.getState().tabs).toBe(before);
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
});

test("release_over_no_zone_moves_nothing", () => {
  const before = workspaceStore.getState().tabs;
  pressPaneHeader("P", "first", 100, 50);
  hit = document.getElementById("q-left");
  move(110, 50);
  hit = null;
  move(120, 50);
  fireEvent.pointerUp(window);
  expect(workspaceStore.getState().tabs).toBe(before);
});

test("a_cancelled_pointer_ends_the_drag_without_moving", () => {
  const before = workspaceStore.getState().tabs;
  hit = document.getElementById("q-left");
  pressPaneHeader("P", "first", 100, 50);
  move(110, 50);
  fireEvent.pointerCancel(window);
  fireEvent.pointerUp(window);
  expect(workspaceStore.getState().tabs).toBe(before);
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  expect(document.body.classList.contains(DRAGGING_BODY_CLASS)).toBe(false);
});

test("a_new_press_drops_a_press_that_never_saw_its_release", () => {
  pressPaneHeader("P", "first", 100, 50);
  move(110, 50);
  pressPaneHeader("Q", "second", 0, 0);
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  move(1, 1);
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  move(0, 10);
  expect(paneDragStore.getState().sourceLeafId).toBe("Q");
});

test("a_zone_whose_drop_would_leave_a_pane_too_small_is_not_offered_and_a_release_moves_nothing", () => {
  // Q, 150 px wide, would be halved into panes of 72 px: too narrow for ten columns beside 30 px.
  const narrow = paneRoom(150, 900);
  setPaneRoomMeasure((paneId) => (paneId === "Q" ? narrow : null));
  workspaceStore.setState({
    tabs: [
      {
        id: "T",
        title: "t",
        // O above leaves Q its height, not its width.
        tree: column(leaf("O"), row(leaf("P"), leaf("Q"), [30, 70], "S"), [50, 50], "R"),
        activeLeafId: "Q",
      },
    ],
  });
  const before = workspaceStore.getState().tabs;
  hit = document.getElementById("q-left");
  pressPaneHeader("O", "first", 100, 50);
  move(110, 50);
  expect(paneDragStore.getState().sourceLeafId).toBe("O");
  expect(paneDragStore.getState().over).toBeNull();
  fireEvent.pointerUp(window);
  expect(workspaceStore.getState().tabs).toBe(before);
});

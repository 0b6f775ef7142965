import { expect, test } from "vitest";
import { leaf, row } from "../test/trees";
import { activePaneId } from "./activePaneId";

const tabs = [
  { id: "T1", title: "one", tree: row(leaf("P"), leaf("Q")), activeLeafId: "Q" },
  { id: "T2", title: "two", tree: leaf("R"), activeLeafId: "R" },
];

test("gives_the_active_pane_of_the_active_tab", () => {
  expect(activePaneId({ tabs, activeTabId: "T1" })).toBe("Q");
  expect(activePaneId({ tabs, activeTabId: "T2" })).toBe("R");
});

test.each([
  ["an active tab id that names no tab", { tabs, activeTabId: "gone" }],
  ["no tab left", { tabs: [], activeTabId: "" }],
])("gives_none_for_%s", (_, workspace) => {
  expect(activePaneId(workspace)).toBeNull();
});

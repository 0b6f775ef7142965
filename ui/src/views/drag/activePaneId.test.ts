import { beforeEach, expect, test, vi } from "vitest";
import { workspaceStore } from "../../model/workspaceStore";
import { leaf, row } from "../../test/trees";
import { activePaneId } from "./activePaneId";

vi.mock("../../host", () => import("../../test/fakeHost"));

const tabs = [
  { id: "T1", title: "one", tree: row(leaf("P"), leaf("Q")), activeLeafId: "Q" },
  { id: "T2", title: "two", tree: leaf("R"), activeLeafId: "R" },
];

beforeEach(() => workspaceStore.setState({ tabs, activeTabId: "T1" }));

test("gives_the_active_pane_of_the_active_tab", () => {
  expect(activePaneId()).toBe("Q");
  workspaceStore.setState({ activeTabId: "T2" });
  expect(activePaneId()).toBe("R");
});

test.each([
  ["an active tab id that names no tab", { activeTabId: "gone" }],
  ["no tab left", { tabs: [], activeTabId: "" }],
])("gives_none_for_%s", (_, state) => {
  workspaceStore.setState(state);
  expect(activePaneId()).toBeNull();
});

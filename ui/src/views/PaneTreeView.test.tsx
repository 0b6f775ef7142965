import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, expect, test, vi } from "vitest";
import type { PaneSpawn } from "../model/paneSpawn";
import { leavesInOrder, type PaneNode } from "../model/paneTree";
import { profileStore } from "../model/profileStore";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import { disposeSessionById } from "../terminal/sessionRegistry";
import { column, leaf, row, shape } from "../test/trees";
import { paneDragStore } from "./drag/paneDragStore";
import { DragGhost } from "./DragGhost";
import { PaneTreeView } from "./PaneTreeView";
import type { TerminalViewProps } from "./TerminalView";
import { useWorkspaceStore } from "./hooks/stores";

vi.mock("../host", () => import("../test/fakeHost"));
vi.mock("../terminal/sessionRegistry", () => ({
  getSession: vi.fn(),
  disposeSessionById: vi.fn(),
}));

// The real terminal view needs a real emulator; this one only records what each pane was handed.
const terminalProps: TerminalViewProps[] = [];
const drawing = vi.hoisted(() => ({ failingPane: null as string | null }));
vi.mock("./TerminalView", () => ({
  TerminalView: (props: TerminalViewProps) => {
    if (props.paneId === drawing.failingPane) throw new Error("cannot draw this pane");
    terminalProps.push(props);
    return <div className="terminal-host-wrap" data-pane={props.paneId} />;
  },
}));

class SilentResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

// jsdom lays nothing out. Where a test gives element ids a box ([left, width] in px), the panel
// library measures that; every other element has no size, so its groups wait for one.
let boxes = new Map<string, [number, number]>();
const boxOf = (el: HTMLElement): [number, number] =>
  boxes.get(el.id) ??
  (el.hasAttribute("data-separator") ? (boxes.get("separator") ?? [0, 0]) : [0, 0]);

beforeAll(() => {
  globalThis.ResizeObserver = SilentResizeObserver as unknown as typeof ResizeObserver;
  const proto = HTMLElement.prototype;
  Object.defineProperty(proto, "offsetLeft", {
    get: function (this: HTMLElement) {
      return boxOf(this)[0];
    },
  });
  Object.defineProperty(proto, "offsetWidth", {
    get: function (this: HTMLElement) {
      return boxOf(this)[1];
    },
  });
  Object.defineProperty(proto, "offsetHeight", {
    get: function (this: HTMLElement) {
      return boxOf(this)[1] > 0 ? 100 : 0;
    },
  });
  proto.getBoundingClientRect = function (this: HTMLElement) {
    const [left, width] = boxOf(this);
    const height = width > 0 ? 100 : 0;
    return {
      x: left,
      y: 0,
      left,
      top: 0,
      width,
      height,
      right: left + width,
      bottom: height,
      toJSON() {},
    };
  };
});

let hit: Element | null = null;

function setLayout(tree: PaneNode, activeLeafId: string) {
  workspaceStore.setState({
    tabs: [{ id: "T", title: "tab", tree, activeLeafId }],
    activeTabId: "T",
    paneEpoch: {},
  });
}

/** One tab drawn the way the application root draws it, with the drag ghost beside it. */
function Tab() {
  const tab = useWorkspaceStore((s) => s.tabs[0]);
  return (
    <>
      <PaneTreeView tabId={tab.id} node={tab.tree} activeLeafId={tab.activeLeafId} tabActive />
      <DragGhost />
    </>
  );
}

beforeEach(() => {
  drawing.failingPane = null;
  boxes = new Map();
  terminalProps.length = 0;
  hit = null;
  document.elementFromPoint = () => hit;
  vi.mocked(disposeSessionById).mockReset();
  uiStore.setState({ searchPaneId: null });
  paneDragStore.getState().end();
  setLayout(row(leaf("P", { title: "left pane" }), leaf("Q", { title: "right pane" })), "Q");
});

afterEach(() => {
  fireEvent.pointerUp(window);
  cleanup();
});

const state = () => workspaceStore.getState();
const tab = () => state().tabs[0];
const pane = (id: string) => document.querySelector(`[data-pane="${id}"]`)!.closest(".pane")!;
const header = (id: string) => pane(id).querySelector(".pane-header") as HTMLElement;
const zones = (id: string) => [...pane(id).querySelectorAll(".drop-zone")] as HTMLElement[];
const ghost = () => document.querySelector(".drag-ghost") as HTMLElement | null;
const moveTo = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });
const lastSpawn = (id: string): PaneSpawn =>
  terminalProps.filter((p) => p.paneId === id).at(-1)!.spawn;

test.each([
  ["row", row, "horizontal", "row", "rh-vertical"],
  ["column", column, "vertical", "column", "rh-horizontal"],
] as const)("a_%s_split_is_a_group_of_two_panels_and_a_handle", (_, make, aria, flow, handle) => {
  setLayout(make(leaf("P"), leaf("Q"), [50, 50], "S"), "P");
  render(<Tab />);
  const group = document.getElementById("S")!;
  expect(group.style.flexDirection).toBe(flow);
  const parts = [...group.children].map((el) =>
    el.hasAttribute("data-separator") ? el.className : el.id,
  );
  expect(parts).toEqual(["P", "resize-handle " + handle, "Q"]);
  const separator = group.querySelector("[data-separator]")!;
  expect(separator.getAttribute("aria-orientation")).toBe(
    aria === "horizontal" ? "vertical" : "horizontal",
  );
});

test("the_first_layout_and_each_keyboard_step_are_written_to_the_split_not_below_10_percent", () => {
  boxes = new Map([
    ["S", [0, 1006]],
    ["P", [0, 300]],
    ["separator", [300, 6]],
    ["Q", [306, 700]],
  ]);
  setLayout(row(leaf("P"), leaf("Q"), [30, 70], "S"), "P");
  const writes: unknown[] = [];
  const unsubscribe = workspaceStore.subscribe((next, prev) => {
    if (next.tabs !== prev.tabs)
      writes.push(next.tabs[0].tree.kind === "split" && next.tabs[0].tree.sizes);
  });
  render(<Tab />);
  expect(writes).toEqual([[30, 70]]);

  const separator = document.querySelector("[data-separator]") as HTMLElement;
  act(() => separator.focus());
  fireEvent.keyDown(separator, { key: "ArrowRight" });
  fireEvent.keyDown(separator, { key: "Home" });
  unsubscribe();
  expect(writes).toEqual([
    [30, 70],
    [35, 65],
    [10, 90],
  ]);
  expect(tab().tree.id).toBe("S");
});

test("a_group_without_a_size_writes_nothing", () => {
  const before = state().tabs;
  render(<Tab />);
  expect(state().tabs).toBe(before);
});

test.each([
  ["the terminal area", () => document.querySelector('[data-pane="P"]')!],
  ["the title", () => header("P").querySelector(".pane-header-title")!],
  ["the settings button", () => screen.getAllByTitle(/Pane settings/)[0]],
  ["the close button", () => screen.getAllByTitle("Close pane")[0]],
])("a_press_on_%s_makes_the_pane_active", (_, target) => {
  render(<Tab />);
  fireEvent.pointerDown(target(), { button: 0 });
  expect(tab().activeLeafId).toBe("P");
  expect(pane("P").classList.contains("focused")).toBe(true);
  expect(header("P").classList.contains("focused")).toBe(true);
  expect(pane("Q").classList.contains("focused")).toBe(false);
});

test("dragging_a_header_onto_a_zone_shows_zones_and_ghost_then_moves_the_pane", () => {
  render(<Tab />);
  fireEvent.pointerDown(header("P"), { button: 0, clientX: 100, clientY: 10 });
  moveTo(103, 10);
  expect(document.querySelector(".drop-overlay")).toBeNull();
  expect(ghost()).toBeNull();

  moveTo(104, 10);
  expect(zones("P")).toEqual([]);
  const qZones = zones("Q");
  expect(qZones.map((z) => [z.className, z.dataset.leaf, z.dataset.edge])).toEqual([
    ["drop-zone dz-top", "Q", "top"],
    ["drop-zone dz-bottom", "Q", "bottom"],
    ["drop-zone dz-left", "Q", "left"],
    ["drop-zone dz-right", "Q", "right"],
  ]);
  expect(ghost()!.textContent).toBe("left pane");
  expect(document.body.classList.contains("pane-dragging")).toBe(true);

  hit = qZones[3];
  moveTo(600, 200);
  expect(zones("Q").filter((z) => z.classList.contains("active"))).toEqual([qZones[3]]);
  expect(ghost()!.style.transform).toBe("translate(614px, 214px)");

  fireEvent.pointerUp(window);
  expect(shape(tab().tree)).toBe("row[Q,P]");
  expect(tab().activeLeafId).toBe("P");
  expect(document.querySelector(".drop-overlay")).toBeNull();
  expect(ghost()).toBeNull();
  expect(document.body.classList.contains("pane-dragging")).toBe(false);
});

test("a_header_drop_onto_the_top_zone_stacks_the_panes", () => {
  setLayout(row(leaf("P"), column(leaf("Q"), leaf("R"))), "P");
  render(<Tab />);
  fireEvent.pointerDown(header("P"), { button: 0, clientX: 0, clientY: 0 });
  moveTo(0, 10);
  hit = zones("R")[0];
  moveTo(0, 20);
  fireEvent.pointerUp(window);
  expect(shape(tab().tree)).toBe("column[Q,column[P,R]]");
});

test.each([
  ["a press with the secondary button", () => header("P"), 2],
  ["a press on the settings button", () => screen.getAllByTitle(/Pane settings/)[0], 0],
  ["a press on the close button", () => screen.getAllByTitle("Close pane")[0], 0],
])("%s_starts_no_drag", (_, target, button) => {
  render(<Tab />);
  fireEvent.pointerDown(target(), { button, clientX: 0, clientY: 0 });
  moveTo(50, 50);
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  expect(tab().activeLeafId).toBe("P");
});

test("no_drag_starts_while_the_rename_field_is_open", () => {
  render(<Tab />);
  fireEvent.doubleClick(header("P").querySelector(".pane-header-title")!);
  const field = header("P").querySelector(".pane-header-rename")!;
  for (const target of [field, header("P")]) {
    fireEvent.pointerDown(target, { button: 0, clientX: 0, clientY: 0 });
    moveTo(50, 50);
    fireEvent.pointerUp(window);
  }
  expect(paneDragStore.getState().sourceLeafId).toBeNull();
  expect(shape(tab().tree)).toBe("row[P,Q]");
});

test.each([
  ["Enter after a padded new title", "  build  ", "Enter", "build"],
  ["Escape", "build", "Escape", "left pane"],
  ["leaving the field", "logs", "blur", "logs"],
  ["white space only", "   ", "Enter", "left pane"],
])("renaming_with_%s", (_, typed, finish, expected) => {
  render(<Tab />);
  fireEvent.doubleClick(header("P").querySelector(".pane-header-title")!);
  const field = header("P").querySelector(".pane-header-rename") as HTMLInputElement;
  expect(document.activeElement).toBe(field);
  expect(field.value).toBe("left pane");
  fireEvent.change(field, { target: { value: typed } });
  if (finish === "blur") fireEvent.blur(field);
  else fireEvent.keyDown(field, { key: finish });
  expect(header("P").querySelector(".pane-header-rename")).toBeNull();
  expect(header("P").querySelector(".pane-header-title")!.textContent).toBe(expected);
  expect(leavesInOrder(tab().tree)[0].title).toBe(expected);
});

test("enter_that_confirms_an_input_method_composition_keeps_the_rename_field_open", () => {
  render(<Tab />);
  fireEvent.doubleClick(header("P").querySelector(".pane-header-title")!);
  const field = header("P").querySelector(".pane-header-rename")!;
  fireEvent.change(field, { target: { value: "ビルド" } });
  fireEvent.keyDown(field, { key: "Enter", isComposing: true });
  expect(header("P").querySelector(".pane-header-rename")).toBe(field);
  expect(leavesInOrder(tab().tree)[0].title).toBe("left pane");
});

test("renaming_to_the_current_title_stores_nothing", () => {
  render(<Tab />);
  fireEvent.doubleClick(header("P").querySelector(".pane-header-title")!);
  const before = state().tabs;
  fireEvent.keyDown(header("P").querySelector(".pane-header-rename")!, { key: "Enter" });
  expect(state().tabs).toBe(before);
});

test("restart_from_the_settings_ends_the_session_then_bumps_the_epoch_and_closes", () => {
  render(<Tab />);
  const settings = screen.getAllByTitle(/Pane settings/)[0];
  fireEvent.click(settings);
  expect(settings.classList.contains("on")).toBe(true);
  const epochAtDispose: number[] = [];
  vi.mocked(disposeSessionById).mockImplementation(() => {
    epochAtDispose.push(state().paneEpoch["P"] ?? 0);
  });
  fireEvent.click(screen.getByText("Restart this pane"));
  expect(disposeSessionById).toHaveBeenCalledWith("P");
  expect(epochAtDispose).toEqual([0]);
  expect(state().paneEpoch["P"]).toBe(1);
  expect(terminalProps.filter((p) => p.paneId === "P").at(-1)!.epoch).toBe(1);
  expect(document.querySelector(".pane-config")).toBeNull();
  expect(settings.classList.contains("on")).toBe(false);
});

test("the_close_button_closes_its_pane", () => {
  render(<Tab />);
  fireEvent.click(screen.getAllByTitle("Close pane")[0]);
  expect(shape(tab().tree)).toBe("Q");
});

test("the_search_bar_is_drawn_only_in_the_pane_it_names", () => {
  render(<Tab />);
  act(() => uiStore.getState().openSearch("Q"));
  expect(pane("Q").querySelector(".pane-body .pane-search")).not.toBeNull();
  expect(pane("P").querySelector(".pane-search")).toBeNull();
});

test("a_pane_spawn_is_worked_out_again_only_when_its_leaf_or_the_profiles_change", () => {
  render(<Tab />);
  const first = lastSpawn("P");
  act(() => state().renamePane("Q", "elsewhere"));
  expect(lastSpawn("P")).toBe(first);
  act(() => state().setPaneConfig("P", { cwd: "/tmp" }));
  const second = lastSpawn("P");
  expect(second).not.toBe(first);
  expect(second.cwd).toBe("/tmp");
  act(() => profileStore.setState({ profiles: [...profileStore.getState().profiles] }));
  expect(lastSpawn("P")).not.toBe(second);
});

test("a_pane_that_cannot_be_drawn_leaves_its_place_empty_and_the_other_pane_drawn", () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  drawing.failingPane = "P";
  render(<Tab />);
  expect(document.querySelector("[data-pane='P']")).toBeNull();
  expect(document.querySelector("[data-pane='Q']")).not.toBeNull();
  const failed = document.querySelector(".pane.view-failed")!;
  expect(failed.textContent).toContain("This pane could not be drawn.");
  expect(warn).toHaveBeenCalledWith("[Paneloom] 畫面繪製失敗：", expect.any(Error));
  // Once the pane changes it is drawn again.
  drawing.failingPane = null;
  act(() => state().renamePane("P", "again"));
  expect(document.querySelector("[data-pane='P']")).not.toBeNull();
  expect(document.querySelector(".view-failed")).toBeNull();
  vi.restoreAllMocks();
});

test("a_pane_that_cannot_be_drawn_can_still_be_closed", () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  drawing.failingPane = "P";
  render(<Tab />);
  fireEvent.click(document.querySelector(".view-failed .pane-header-btn")!);
  expect(shape(tab().tree)).toBe("Q");
  vi.restoreAllMocks();
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { connectFakeHost, fakeHost, type Invocation } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { leaf, row } from "../test/trees";
import type { PaneTreeViewProps } from "./PaneTreeView";
import { FakeResizeObserver } from "../terminal/testSupport";

vi.mock("../host", () => import("../test/fakeHost"));
// The tab strip watches its tabs' area for size changes.
window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
vi.mock("../terminal/sessionRegistry", () => ({
  pruneSessions: vi.fn(),
  applyFontSize: vi.fn(),
  getSession: vi.fn(),
  disposeSessionById: vi.fn(),
}));
// The pane views bring real terminals; here each tab's tree only shows what it was handed, or
// throws for the tab a test names.
const drawing = vi.hoisted(() => ({ failingTab: null as string | null }));
vi.mock("./PaneTreeView", () => ({
  PaneTreeView: (props: PaneTreeViewProps) => {
    if (props.tabId === drawing.failingTab) throw new Error("cannot draw this layout");
    return (
      <div
        className="tree"
        data-tab={props.tabId}
        data-active-leaf={props.activeLeafId}
        data-tab-active={String(props.tabActive)}
      >
        <div className="terminal-host-wrap">
          <span className="in-terminal" />
        </div>
      </div>
    );
  },
}));

const SHELLS = [{ id: "gitbash", name: "Git Bash", program: "/usr/bin/bash", args: [] }];
const PROFILES = JSON.stringify({
  schemaVersion: 1,
  defaultProfileId: "git",
  profiles: [{ id: "git", name: "Git", shellId: "gitbash" }],
});
// Tab A holds P | Q, tab B holds R; B is active.
const WORKSPACE = JSON.stringify({
  schemaVersion: 1,
  activeTabId: "B",
  tabs: [
    { id: "A", title: "one", activeLeafId: "P", tree: row(leaf("P"), leaf("Q"), [50, 50], "S") },
    { id: "B", title: "two", activeLeafId: "R", tree: leaf("R") },
  ],
});

const BOOT_COMMANDS = ["detect_shells", "load_profiles", "load_workspace"];

/** A fresh module graph per test: new stores, a boot that has not run, no autosave yet. */
async function loadApp() {
  vi.resetModules();
  await connectFakeHost();
  const { AppRoot } = await import("./AppRoot");
  const { workspaceStore } = await import("../model/workspaceStore");
  const { uiStore } = await import("../model/uiStore");
  const registry = await import("../terminal/sessionRegistry");
  return {
    AppRoot,
    workspaceStore,
    uiStore,
    pruneSessions: vi.mocked(registry.pruneSessions),
    applyFontSize: vi.mocked(registry.applyFontSize),
  };
}

const settle = () => act(() => flushPromises(30));
const bootCalls = () => fakeHost.invocations.filter((call) => BOOT_COMMANDS.includes(call.cmd));
const answer = async (call: Invocation | undefined, value: unknown) => {
  call!.resolve(value);
  await settle();
};
const trees = () => [...document.querySelectorAll(".tree")] as HTMLElement[];

async function boot(workspace: string | null = WORKSPACE) {
  fakeHost.respond("detect_shells", SHELLS);
  fakeHost.respond("load_profiles", PROFILES);
  fakeHost.respond("load_workspace", workspace);
  const app = await loadApp();
  render(<app.AppRoot />);
  await settle();
  return app;
}

beforeEach(() => {
  drawing.failingTab = null;
  fakeHost.reset();
  localStorage.clear();
  localStorage.setItem("paneloom.locale", "en");
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test("boot_asks_shells_profiles_and_workspace_strictly_in_turn_and_only_then_draws_the_panes", async () => {
  const { AppRoot } = await loadApp();
  render(<AppRoot />);
  await settle();
  // The title bar is there from the first frame, on the placeholder tab; the workspace is empty.
  expect(document.querySelector(".app > .titlebar")).not.toBeNull();
  expect(screen.getByText("pwsh").className).toBe("tab-title");
  expect(bootCalls().map((call) => call.cmd)).toEqual(["detect_shells"]);

  await answer(fakeHost.pending("detect_shells")[0], SHELLS);
  expect(bootCalls().map((call) => call.cmd)).toEqual(["detect_shells", "load_profiles"]);
  expect(trees()).toEqual([]);

  await answer(fakeHost.pending("load_profiles")[0], PROFILES);
  expect(bootCalls().map((call) => call.cmd)).toEqual(BOOT_COMMANDS);
  expect(trees()).toEqual([]);

  await answer(fakeHost.pending("load_workspace")[0], WORKSPACE);
  expect(bootCalls().every((call) => call.settled)).toBe(true);
  // Every tab's layout is drawn; only the active tab's is displayed.
  expect(trees().map((tree) => [tree.dataset.tab, tree.dataset.tabActive])).toEqual([
    ["A", "false"],
    ["B", "true"],
  ]);
  expect(trees().map((tree) => tree.parentElement!.className)).toEqual([
    "pane-wrap hidden",
    "pane-wrap",
  ]);
  expect(trees()[0].dataset.activeLeaf).toBe("P");
  expect(document.querySelector(".app > .workspace")!.children).toHaveLength(2);
});

test("a_tab_whose_layout_cannot_be_drawn_leaves_the_title_bar_and_the_other_tabs_working", async () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  drawing.failingTab = "A";
  const { workspaceStore } = await boot();
  expect([...document.querySelectorAll(".tab-title")].map((t) => t.textContent)).toEqual([
    "one",
    "two",
  ]);
  expect(document.querySelectorAll(".win-controls .wc")).toHaveLength(3);
  expect(trees().map((tree) => tree.dataset.tab)).toEqual(["B"]);
  expect(warn).toHaveBeenCalledWith("[Paneloom] 畫面繪製失敗：", expect.any(Error));
  // The strip still switches and closes tabs.
  fireEvent.pointerDown(screen.getByText("one"), { button: 0 });
  expect(workspaceStore.getState().activeTabId).toBe("A");
  drawing.failingTab = null;
  fireEvent.click(document.querySelectorAll(".tab-close")[1]);
  await settle();
  expect(workspaceStore.getState().tabs.map((tab) => tab.id)).toEqual(["A"]);
  // A changed layout is drawn again.
  workspaceStore.getState().splitActivePane("right");
  await settle();
  expect(trees().map((tree) => tree.dataset.tab)).toEqual(["A"]);
});

test("a_failing_step_does_not_stop_the_boot", async () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fakeHost.fail("detect_shells", "no shells");
  fakeHost.fail("load_profiles", "unreadable");
  fakeHost.fail("load_workspace", "unreadable");
  const { AppRoot, workspaceStore } = await loadApp();
  render(<AppRoot />);
  await settle();
  expect(bootCalls().map((call) => call.cmd)).toEqual(BOOT_COMMANDS);
  expect(trees()).toHaveLength(1);
  expect(trees()[0].dataset.tab).toBe(workspaceStore.getState().activeTabId);
});

test("the_default_layout_is_made_from_the_profiles_loaded_before_it", async () => {
  const { workspaceStore } = await boot(null);
  const [tab] = workspaceStore.getState().tabs;
  expect(tab.title).toBe("Git");
  expect(tab.tree.kind === "leaf" && tab.tree.profileId).toBe("git");
});

test("the_restored_layout_is_written_back_after_the_autosave_delay", async () => {
  await boot();
  expect(fakeHost.calls("save_workspace")).toEqual([]);
  vi.advanceTimersByTime(800);
  const [save] = fakeHost.calls("save_workspace");
  expect(JSON.parse(save.args.contents as string).activeTabId).toBe("B");
});

test("sessions_of_panes_no_tab_holds_are_pruned_after_every_change_of_the_tabs", async () => {
  const { workspaceStore, pruneSessions } = await boot();
  const lastLive = () => [...pruneSessions.mock.lastCall![0]].sort();
  expect(lastLive()).toEqual(["P", "Q", "R"]);

  act(() => workspaceStore.getState().moveLeaf("P", "Q", "bottom"));
  expect(lastLive()).toEqual(["P", "Q", "R"]);

  act(() => workspaceStore.getState().closeTab("B"));
  expect(lastLive()).toEqual(["P", "Q"]);

  act(() => workspaceStore.getState().closePane("Q"));
  expect(lastLive()).toEqual(["P"]);

  // A change of the active tab alone leaves the tabs as they were: nothing to prune.
  const calls = pruneSessions.mock.calls.length;
  act(() => workspaceStore.getState().setActiveTab("A"));
  expect(pruneSessions.mock.calls.length).toBe(calls);
});

test("closing_the_last_tab_writes_the_layout_without_it_then_closes_the_window", async () => {
  const { workspaceStore } = await boot();
  fakeHost.respond("save_workspace", () => new Promise(() => {}));
  act(() => workspaceStore.getState().closeTab("A"));
  act(() => workspaceStore.getState().closeTab("B"));
  await settle();
  // At once, not 800 ms later: the tab just closed must not come back at the next start.
  const [save] = fakeHost.pending("save_workspace");
  expect(JSON.parse(save.args.contents as string)).toEqual({
    schemaVersion: 1,
    activeTabId: "",
    tabs: [],
  });
  expect(fakeHost.window.calls).toEqual([]);
  await answer(save, null);
  expect(fakeHost.window.calls).toEqual(["close"]);
});

test("a_close_request_from_the_system_saves_first_then_closes", async () => {
  const { workspaceStore } = await boot();
  fakeHost.respond("save_workspace", null);
  expect(fakeHost.window.closeRequestHandlers.size).toBe(1);
  act(() => workspaceStore.getState().renameTab("A", "renamed"));
  act(() => fakeHost.window.fireCloseRequested());
  await settle();
  const [save] = fakeHost.calls("save_workspace");
  expect(JSON.parse(save.args.contents as string).tabs[0].title).toBe("renamed");
  expect(fakeHost.window.calls).toEqual(["close"]);
});

test("before_the_boot_ends_ctrl_shift_w_on_the_placeholder_closes_the_window", async () => {
  const { AppRoot } = await loadApp();
  render(<AppRoot />);
  await settle();
  expect(fakeHost.pending("detect_shells")).toHaveLength(1);
  act(() => {
    window.dispatchEvent(
      new KeyboardEvent("keydown", {
        code: "KeyW",
        ctrlKey: true,
        shiftKey: true,
        cancelable: true,
      }),
    );
  });
  await settle();
  expect(fakeHost.window.calls).toEqual(["close"]);
  // The placeholder is never written over the stored layout.
  expect(fakeHost.calls("save_workspace")).toEqual([]);
});

test("every_change_of_the_font_size_goes_to_the_terminals_once", async () => {
  const { uiStore, applyFontSize } = await boot();
  act(() => uiStore.getState().bumpFontSize(1));
  act(() => uiStore.getState().openSearch("P"));
  act(() => uiStore.setState({ fontSize: 32 }));
  act(() => uiStore.getState().bumpFontSize(1));
  act(() => uiStore.getState().resetFontSize());
  expect(applyFontSize.mock.calls).toEqual([[15], [32], [14]]);
});

test("right_clicks_open_the_menu_outside_the_terminals_and_about_opens_from_it", async () => {
  const { uiStore } = await boot();
  fireEvent.contextMenu(document.querySelector(".in-terminal")!);
  expect(document.querySelector(".ctx-menu")).toBeNull();

  fireEvent.contextMenu(document.querySelector(".tabstrip")!, { clientX: 200, clientY: 20 });
  expect(uiStore.getState().contextMenu).toEqual({ x: 200, y: 20 });
  fireEvent.click(screen.getByText("About"));
  expect(document.querySelector(".ctx-menu")).toBeNull();
  expect(document.querySelector(".about-dialog")).not.toBeNull();

  fireEvent.click(document.querySelector(".about-dialog .modal-x")!);
  expect(document.querySelector(".about-dialog")).toBeNull();
  expect(uiStore.getState().aboutOpen).toBe(false);
});

test("choosing_a_language_in_the_menu_changes_every_visible_text_at_once", async () => {
  await boot();
  fireEvent.contextMenu(document.querySelector(".tabstrip")!);
  fireEvent.click(screen.getByText("日本語"));
  expect(screen.getByTitle("新しいタブ")).not.toBeNull();
  expect(screen.getByTitle("最小化")).not.toBeNull();
  expect(localStorage.getItem("paneloom.locale")).toBe("ja");
});

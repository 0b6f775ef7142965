/// <reference types="vite/client" />
import { fakeHost, freshModelOnFakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { paneRoom } from "../test/paneRooms";
import { column, leaf, row, shape } from "../test/trees";
import stored from "./__fixtures__/workspace.stored.json?raw";
import normalised from "./__fixtures__/workspace.normalised.json?raw";
import { findLeaf, type PaneLeaf, type PaneNode, type PaneSplit } from "./paneTree";
import type { PaneRoom } from "./splitFloor";
import type { WorkspaceTab } from "./workspaceStore";

type WorkspaceModule = typeof import("./workspaceStore");
type ProfileModule = typeof import("./profileStore");
type AutosaveModule = typeof import("./settingsAutosave");

let ws: WorkspaceModule["workspaceStore"];
let profiles: ProfileModule["profileStore"];
let autosave: AutosaveModule;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(async () => {
  await freshModelOnFakeHost();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  ({ workspaceStore: ws } = await import("./workspaceStore"));
  ({ profileStore: profiles } = await import("./profileStore"));
  autosave = await import("./settingsAutosave");
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function tab(id: string, tree: PaneNode = leaf(`${id}-pane`), activeLeafId?: string): WorkspaceTab {
  return {
    id,
    title: id,
    tree,
    activeLeafId: activeLeafId ?? (tree.kind === "leaf" ? tree.id : ""),
  };
}

function given(tabs: WorkspaceTab[], activeTabId: string): void {
  ws.setState({ tabs, activeTabId });
}

const ids = () => ws.getState().tabs.map((t) => t.id);
const state = () => ws.getState();

/** Counts store notifications from here on. */
function notifications(): { count: number } {
  const seen = { count: 0 };
  ws.subscribe(() => seen.count++);
  return seen;
}

/** row[P, column[Q, R]] in tab "T", with the active pane given. */
function sampleTab(active: string): WorkspaceTab {
  return tab(
    "T",
    row(leaf("P"), column(leaf("Q"), leaf("R"), [50, 50], "inner"), [40, 60], "outer"),
    active,
  );
}

describe("the placeholder tab", () => {
  test("before_hydrate_the_store_holds_one_pwsh_tab", () => {
    const { tabs, activeTabId, paneEpoch } = state();
    expect(tabs).toHaveLength(1);
    expect(tabs[0]).toMatchObject({
      title: "pwsh",
      tree: { kind: "leaf", profileId: "pwsh", title: "pwsh" },
    });
    expect(tabs[0].activeLeafId).toBe(tabs[0].tree.id);
    expect(activeTabId).toBe(tabs[0].id);
    expect(paneEpoch).toEqual({});
  });
});

describe("tab actions", () => {
  test.each<[string | undefined, string]>([
    [undefined, "Default Shell"],
    ["cmd-profile", "Command Prompt"],
    ["unknown", "unknown"],
    ["", ""],
  ])("add_tab_%s_appends_an_active_tab_titled_%s", (profileId, title) => {
    profiles.setState({
      profiles: [
        { id: "cmd-profile", name: "Command Prompt", shellId: "cmd" },
        { id: "default", name: "Default Shell", shellId: "bash" },
      ],
      defaultProfileId: "default",
    });
    const before = state().tabs;
    state().addTab(profileId);
    const { tabs, activeTabId } = state();
    expect(tabs.slice(0, -1)).toEqual(before);
    const added = tabs[tabs.length - 1];
    expect(activeTabId).toBe(added.id);
    expect(added.title).toBe(title);
    expect(added.tree).toMatchObject({ kind: "leaf", title, profileId: profileId ?? "default" });
    expect(added.activeLeafId).toBe(added.tree.id);
  });

  test("add_tab_without_profiles_uses_pwsh", () => {
    state().addTab();
    const added = state().tabs[1];
    expect(added.title).toBe("pwsh");
    expect((added.tree as PaneLeaf).profileId).toBe("pwsh");
  });

  test.each<[string, string, string, string[], string]>([
    ["closing the active middle tab activates the next", "Y", "Y", ["X", "Z"], "Z"],
    ["closing the active last tab activates the one before", "Z", "Z", ["X", "Y"], "Y"],
    ["closing the active first tab activates the next", "X", "X", ["Y", "Z"], "Y"],
    ["closing another tab keeps the active one", "X", "Y", ["Y", "Z"], "Y"],
  ])("%s", (_, closed, active, expectedIds, expectedActive) => {
    given([tab("X"), tab("Y"), tab("Z")], active);
    state().closeTab(closed);
    expect(ids()).toEqual(expectedIds);
    expect(state().activeTabId).toBe(expectedActive);
  });

  test("closing_the_only_tab_leaves_no_tab_and_no_active_id", () => {
    given([tab("X")], "X");
    state().closeTab("X");
    expect(state().tabs).toEqual([]);
    expect(state().activeTabId).toBe("");
  });

  test("closing_an_unknown_tab_changes_and_notifies_nothing", () => {
    given([tab("X")], "X");
    const seen = notifications();
    state().closeTab("nope");
    expect(seen.count).toBe(0);
  });

  test.each<[string[], string, number, string]>([
    [["X", "Y", "Z"], "Z", 1, "X"],
    [["X", "Y", "Z"], "X", -1, "Z"],
    [["X", "Y", "Z"], "X", 1, "Y"],
    [["X"], "X", 1, "X"],
    [["X"], "X", -1, "X"],
    [["X", "Y", "Z"], "gone", 1, "X"],
    [["X", "Y", "Z"], "gone", -1, "Y"],
  ])("activate_relative_in_%j_from_%s_by_%i_gives_%s", (tabIds, active, delta, expected) => {
    given(
      tabIds.map((id) => tab(id)),
      active,
    );
    state().activateRelative(delta);
    expect(state().activeTabId).toBe(expected);
  });

  test("activate_relative_without_tabs_does_nothing", () => {
    given([], "");
    const seen = notifications();
    state().activateRelative(1);
    expect(seen.count).toBe(0);
  });

  test.each<[number, number, string[]]>([
    [0, 2, ["Y", "Z", "X"]],
    [2, 0, ["Z", "X", "Y"]],
    [0, 1, ["Y", "X", "Z"]],
    [1, 1, ["X", "Y", "Z"]],
    [0, 3, ["X", "Y", "Z"]],
    [-1, 0, ["X", "Y", "Z"]],
  ])("move_tab_%i_to_%i_gives_%j", (from, to, expected) => {
    const tabs = [tab("X"), tab("Y"), tab("Z")];
    given(tabs, "Y");
    state().moveTab(from, to);
    expect(ids()).toEqual(expected);
    expect(state().activeTabId).toBe("Y");
    if (expected.join() === "X,Y,Z") expect(state().tabs).toBe(tabs);
  });

  test("rename_tab_stores_the_title_as_given", () => {
    given([tab("X"), tab("Y")], "X");
    const untouched = state().tabs[0];
    state().renameTab("Y", "  spaced  ");
    expect(state().tabs[1].title).toBe("  spaced  ");
    expect(state().tabs[0]).toBe(untouched);
  });
});

describe("pane actions", () => {
  test("split_takes_the_profile_but_not_the_overrides_or_title_of_the_active_pane", () => {
    profiles.setState({ profiles: [{ id: "dev", name: "Dev shell", shellId: "bash" }] });
    const active = leaf("A", {
      profileId: "dev",
      title: "my title",
      cwd: "/w",
      startupCommand: "ls",
      clearAfterStartup: true,
      env: [{ op: "unset", key: "X" }],
    });
    const other = tab("O");
    given([tab("T", active), other], "T");
    state().splitActivePane("right");
    const [t, o] = state().tabs;
    expect(o).toBe(other);
    const split = t.tree as PaneSplit;
    expect(shape(split)).toBe(`row[A,${split.children[1].id}]`);
    expect(split.sizes).toEqual([50, 50]);
    expect(split.children[0]).toBe(active);
    const created = split.children[1] as PaneLeaf;
    expect(Object.keys(created)).toEqual(["kind", "id", "profileId", "title"]);
    expect(created).toMatchObject({ profileId: "dev", title: "Dev shell" });
    expect(t.activeLeafId).toBe(created.id);
  });

  test.each<[string, { width: number; height: number } | null, "right" | "bottom", boolean]>([
    ["a pane too narrow to halve", { width: 150, height: 900 }, "right", false],
    ["a pane too low to halve", { width: 1500, height: 90 }, "bottom", false],
    ["a pane with room", { width: 400, height: 300 }, "bottom", true],
    ["a pane that is not shown", null, "right", true],
  ])("split_of_%s_is_made_%s", async (_, box, edge, made) => {
    const { setPaneRoomMeasure } = await import("./splitFloor");
    const measured: string[] = [];
    setPaneRoomMeasure((paneId) => {
      measured.push(paneId);
      return box && paneRoom(box.width, box.height);
    });
    const before = tab("T", leaf("A"));
    given([before], "T");
    state().splitActivePane(edge);
    const after = state().tabs[0];
    expect(measured).toEqual(["A"]);
    if (made) {
      expect(after.tree.kind).toBe("split");
    } else {
      expect(after.tree).toBe(before.tree);
      expect(after.activeLeafId).toBe("A");
    }
  });

  test("split_bottom_stacks_and_a_missing_profile_titles_with_the_id", () => {
    given([tab("T", leaf("A", { profileId: "gone" }))], "T");
    state().splitActivePane("bottom");
    const split = state().tabs[0].tree as PaneSplit;
    expect(split.direction).toBe("column");
    expect((split.children[1] as PaneLeaf).title).toBe("gone");
  });

  test("split_without_an_active_pane_keeps_the_tab_but_stores_a_new_list", () => {
    const tabs = [tab("T", leaf("A"), "gone")];
    given(tabs, "T");
    state().splitActivePane("right");
    expect(state().tabs).not.toBe(tabs);
    expect(state().tabs[0]).toBe(tabs[0]);
  });

  test.each<[string, string, string, string]>([
    ["P", "P", "column[Q,R]", "Q"],
    ["Q", "R", "row[P,Q]", "Q"],
    ["Q", "Q", "row[P,R]", "P"],
    ["R", "P", "column[Q,R]", "R"],
  ])(
    "close_pane_with_%s_active_closing_%s_gives_%s_with_%s_active",
    (active, closed, tree, expected) => {
      given([sampleTab(active)], "T");
      state().closePane(closed);
      const t = state().tabs[0];
      expect(shape(t.tree)).toBe(tree);
      expect(t.activeLeafId).toBe(expected);
    },
  );

  test("closing_the_last_pane_of_a_tab_removes_the_tab_like_close_tab", () => {
    given([tab("X"), tab("Y"), tab("Z")], "Y");
    state().closePane("Y-pane");
    expect(ids()).toEqual(["X", "Z"]);
    expect(state().activeTabId).toBe("Z");
  });

  test("closing_an_unknown_pane_notifies_nothing", () => {
    given([sampleTab("P")], "T");
    const seen = notifications();
    state().closePane("nope");
    expect(seen.count).toBe(0);
  });

  test("close_active_pane_closes_the_active_tab_s_active_pane", () => {
    given([tab("X"), sampleTab("Q")], "T");
    state().closeActivePane();
    expect(shape(state().tabs[1].tree)).toBe("row[P,R]");
    given([sampleTab("Q")], "gone");
    const seen = notifications();
    state().closeActivePane();
    expect(seen.count).toBe(0);
  });

  test("pane_edits_patch_the_leaf_and_leave_other_tabs_alone", () => {
    const other = tab("O");
    given([sampleTab("P"), other], "T");
    const s = state();
    s.renamePane("Q", "");
    s.setPaneProfile("Q", "cmd");
    s.setPaneConfig("Q", { env: [], cwd: "" });
    s.setPaneConfig("Q", { startupCommand: "make" });
    const patched = findLeaf(state().tabs[0].tree, "Q");
    expect(patched).toEqual({
      kind: "leaf",
      id: "Q",
      profileId: "cmd",
      title: "",
      env: [],
      cwd: "",
      startupCommand: "make",
    });
    expect(Object.keys(patched!).slice(4)).toEqual(["env", "cwd", "startupCommand"]);
    expect(state().tabs[1]).toBe(other);
  });

  test("bump_pane_epoch_counts_per_pane_and_leaves_the_tabs", () => {
    const tabs = state().tabs;
    state().bumpPaneEpoch("A");
    state().bumpPaneEpoch("A");
    state().bumpPaneEpoch("never-existed");
    expect(state().paneEpoch).toEqual({ A: 2, "never-existed": 1 });
    expect(state().tabs).toBe(tabs);
  });

  test("move_leaf_moves_the_same_leaf_to_the_target_edge_and_activates_it", () => {
    const t = sampleTab("Q");
    const P = (t.tree as PaneSplit).children[0];
    given([t], "T");
    state().moveLeaf("P", "R", "top");
    const moved = state().tabs[0];
    expect(shape(moved.tree)).toBe("column[Q,column[P,R]]");
    const inner = (moved.tree as PaneSplit).children[1] as PaneSplit;
    expect(inner.children[0]).toBe(P);
    expect(inner.sizes).toEqual([50, 50]);
    expect(inner.id).not.toBe("inner");
    expect(moved.activeLeafId).toBe("P");
    expect(state().activeTabId).toBe("T");
  });

  test.each<[string, string, string]>([
    ["the same pane", "Q", "Q"],
    ["panes of two tabs", "P", "O-pane"],
  ])("move_leaf_between_%s_moves_nothing", (_, source, target) => {
    const tabs = [sampleTab("P"), tab("O")];
    given(tabs, "T");
    state().moveLeaf(source, target, "left");
    expect(state().tabs.every((t, i) => t === tabs[i])).toBe(true);
  });

  test("move_leaf_onto_a_pane_too_small_to_halve_keeps_the_tree_as_it_was", async () => {
    const { setPaneRoomMeasure } = await import("./splitFloor");
    // R is 150 px wide: halves of 72 px leave no room for ten columns of 8 px beside 30 px.
    setPaneRoomMeasure((paneId) => paneRoom(paneId === "R" ? 150 : 1000, 900));
    const tabs = [sampleTab("Q")];
    given(tabs, "T");
    // Q leaves R its height, not its width.
    expect(state().canMoveLeaf("Q", "R", "left")).toBe(false);
    state().moveLeaf("Q", "R", "left");
    expect(state().tabs[0]).toBe(tabs[0]);
    // Stacked, its halves keep their rows: that move is made.
    expect(state().canMoveLeaf("Q", "R", "bottom")).toBe(true);
    state().moveLeaf("Q", "R", "bottom");
    expect(shape(state().tabs[0].tree)).toBe("row[P,column[R,Q]]");
  });

  test("resize_split_sets_the_sizes_in_the_named_tab_only", () => {
    const twin = { ...sampleTab("P"), id: "U" };
    given([sampleTab("P"), twin], "T");
    state().resizeSplit("T", "inner", [30, 70]);
    expect(((state().tabs[0].tree as PaneSplit).children[1] as PaneSplit).sizes).toEqual([30, 70]);
    expect(state().tabs[1]).toBe(twin);
  });

  test("set_active_leaf_stores_the_id_as_given", () => {
    given([sampleTab("P")], "T");
    state().setActiveLeaf("T", "not-a-pane");
    expect(state().tabs[0].activeLeafId).toBe("not-a-pane");
  });

  test.each<[string, "left" | "right" | "up" | "down", string]>([
    ["P", "right", "Q"],
    ["R", "left", "P"],
    ["Q", "down", "R"],
    ["Q", "up", "Q"],
  ])("focus_neighbor_from_%s_%s_gives_%s", (active, direction, expected) => {
    given([sampleTab(active)], "T");
    state().focusNeighborPane(direction);
    expect(state().tabs[0].activeLeafId).toBe(expected);
  });

  test("focus_neighbor_without_neighbour_or_active_tab_notifies_nothing", () => {
    given([sampleTab("Q")], "T");
    const seen = notifications();
    state().focusNeighborPane("up");
    given([sampleTab("Q")], "gone");
    seen.count = 0;
    state().focusNeighborPane("right");
    expect(seen.count).toBe(0);
  });
});

describe("identity of the tab list", () => {
  type Call = (s: ReturnType<typeof state>) => void;
  test.each<[string, Call]>([
    ["renameTab", (s) => s.renameTab("nope", "x")],
    ["splitActivePane", (s) => s.splitActivePane("right")],
    ["renamePane", (s) => s.renamePane("nope", "x")],
    ["setPaneProfile", (s) => s.setPaneProfile("nope", "x")],
    ["setPaneConfig", (s) => s.setPaneConfig("nope", { cwd: "/" })],
    ["moveLeaf", (s) => s.moveLeaf("nope", "other", "left")],
    ["resizeSplit", (s) => s.resizeSplit("nope", "s", [1, 1])],
    ["setActiveLeaf", (s) => s.setActiveLeaf("nope", "x")],
  ])("%s_stores_a_new_list_even_when_nothing_matched", (_, call) => {
    const tabs = [tab("X"), tab("Y")];
    given(tabs, "gone");
    call(state());
    expect(state().tabs).not.toBe(tabs);
    expect(state().tabs).toEqual(tabs);
    state().tabs.forEach((t, i) => expect(t).toBe(tabs[i]));
  });

  test.each<[string, Call]>([
    ["setActiveTab", (s) => s.setActiveTab("Y")],
    ["activateRelative", (s) => s.activateRelative(1)],
    ["bumpPaneEpoch", (s) => s.bumpPaneEpoch("X-pane")],
  ])("%s_keeps_the_list", (_, call) => {
    const tabs = [tab("X"), tab("Y")];
    given(tabs, "X");
    call(state());
    expect(state().tabs).toBe(tabs);
  });
});

describe("hydrate", () => {
  const loadedProfiles = () =>
    profiles.setState({
      profiles: [
        { id: "b", name: "Bash", shellId: "bash" },
        { id: "z", name: "Zsh", shellId: "zsh" },
      ],
      defaultProfileId: "z",
    });

  test("a_stored_layout_replaces_the_tabs_and_keeps_the_epochs", async () => {
    state().bumpPaneEpoch("kept");
    fakeHost.respond("load_workspace", stored);
    await state().hydrate();
    expect(ids()).toEqual(["tab-1", "tab-2"]);
    expect(state().activeTabId).toBe("tab-1");
    expect(state().tabs[0].activeLeafId).toBe("leaf-a");
    expect(state().paneEpoch).toEqual({ kept: 1 });
    expect(warn).not.toHaveBeenCalled();
  });

  // A pane at the floor is 110 × 74 px: 12 % of the 994 px beside the separator holds it.
  const room = paneRoom(1000, 640);

  test.each<[string, (() => PaneRoom | null) | undefined, [number, number]]>([
    ["a_tab_of_known_size_gives_the_thin_active_pane_its_floor", () => room, [88, 12]],
    ["a_tab_of_unknown_size_keeps_the_stored_sizes", () => null, [95, 5]],
    ["no_size_at_all_keeps_the_stored_sizes", undefined, [95, 5]],
  ])("%s", async (_, tabRoom, sizes) => {
    const thin = tab("thin", row(leaf("A"), leaf("B"), [95, 5], "thin-split"), "B");
    const roomy = tab("roomy", row(leaf("C"), leaf("D"), [95, 5], "roomy-split"), "C");
    const text = JSON.stringify({ schemaVersion: 1, activeTabId: "thin", tabs: [thin, roomy] });
    fakeHost.respond("load_workspace", text);
    await state().hydrate(tabRoom);
    const [first, second] = state().tabs;
    expect((first.tree as PaneSplit).sizes).toEqual(sizes);
    expect(first.activeLeafId).toBe("B");
    expect(JSON.stringify(second)).toBe(JSON.stringify(roomy));
  });

  test.each<[string, unknown]>([
    ["no file", null],
    ["an empty file", ""],
    ["another schema version", JSON.stringify({ schemaVersion: 2, tabs: [tab("X")] })],
    ["a version as text", JSON.stringify({ schemaVersion: "1", tabs: [tab("X")] })],
    ["no tabs", JSON.stringify({ schemaVersion: 1, tabs: [] })],
    ["a JSON text that is no object", '"hello"'],
  ])("%s_gives_the_default_layout_without_a_warning", async (_, answer) => {
    loadedProfiles();
    fakeHost.respond("load_workspace", answer);
    const placeholder = state().tabs;
    await state().hydrate();
    const { tabs, activeTabId } = state();
    expect(tabs).not.toBe(placeholder);
    expect(tabs).toHaveLength(1);
    expect(tabs[0]).toMatchObject({ title: "Zsh", tree: { profileId: "z", title: "Zsh" } });
    expect(activeTabId).toBe(tabs[0].id);
    expect(warn).not.toHaveBeenCalled();
  });

  test.each<[string, (cmd: string) => void, unknown]>([
    [
      "a rejected read",
      (cmd) => fakeHost.fail(cmd, "stream did not contain valid UTF-8"),
      "stream did not contain valid UTF-8",
    ],
    [
      "a tab without title",
      (cmd) =>
        fakeHost.respond(
          cmd,
          JSON.stringify({ schemaVersion: 1, tabs: [{ id: "x", tree: leaf("L") }] }),
        ),
      "invalid tab",
    ],
    ["invalid JSON", (cmd) => fakeHost.respond(cmd, "{"), expect.stringMatching(/JSON/)],
  ])("%s_gives_the_default_layout_and_the_warning", async (_, answer, error) => {
    loadedProfiles();
    answer("load_workspace");
    await state().hydrate();
    expect(state().tabs).toHaveLength(1);
    expect(state().tabs[0].title).toBe("Zsh");
    expect(warn).toHaveBeenCalledWith("[Paneloom] workspace 還原失敗，改用預設版面：", error);
  });
});

describe("autosave", () => {
  const saves = () => fakeHost.calls("save_workspace").map((c) => c.args.contents as string);

  async function boot(answer: unknown = null): Promise<void> {
    vi.useFakeTimers();
    fakeHost.respond("save_workspace", null);
    fakeHost.respond("load_workspace", answer);
    autosave.startAutosave();
    await state().hydrate();
  }

  test("a_restored_file_is_written_back_normalised_800_ms_after_boot", async () => {
    await boot(stored);
    await vi.advanceTimersByTimeAsync(799);
    expect(saves()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toEqual([normalised]);
  });

  test("two_changes_500_ms_apart_give_one_write_with_the_later_state", async () => {
    await boot(stored);
    await vi.advanceTimersByTimeAsync(1000);
    state().renameTab("tab-2", "first");
    await vi.advanceTimersByTimeAsync(500);
    state().renameTab("tab-2", "second");
    await vi.advanceTimersByTimeAsync(799);
    expect(saves()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toHaveLength(2);
    const written = JSON.parse(saves()[1]);
    expect(written.tabs[1].title).toBe("second");
  });

  test.each<[string, () => void]>([
    ["bumpPaneEpoch", () => state().bumpPaneEpoch("leaf-a")],
    ["setActiveTab with the active id", () => state().setActiveTab("tab-1")],
    ["closeTab of an unknown id", () => state().closeTab("nope")],
    ["moveTab to the same place", () => state().moveTab(1, 1)],
  ])("%s_writes_nothing", async (_, change) => {
    await boot(stored);
    await vi.advanceTimersByTimeAsync(1000);
    change();
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toHaveLength(1);
  });

  test("an_active_tab_change_alone_is_saved", async () => {
    await boot(stored);
    await vi.advanceTimersByTimeAsync(1000);
    state().setActiveTab("tab-2");
    await vi.advanceTimersByTimeAsync(800);
    expect(JSON.parse(saves()[1]).activeTabId).toBe("tab-2");
  });

  test("changes_before_hydrate_never_overwrite_the_stored_layout", async () => {
    vi.useFakeTimers();
    fakeHost.respond("save_workspace", null);
    autosave.startAutosave();
    // The shortcuts are live during boot: the placeholder is changed while the file is still being read.
    const hydrating = state().hydrate();
    state().addTab();
    state().splitActivePane("right");
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toEqual([]);
    fakeHost.pending("load_workspace")[0].resolve(stored);
    await hydrating;
    await vi.advanceTimersByTimeAsync(800);
    expect(saves()).toEqual([normalised]);
  });

  test("a_failed_save_warns_and_the_next_change_saves_again", async () => {
    await boot(stored);
    fakeHost.fail("save_workspace", "Access is denied. (os error 5)");
    await vi.advanceTimersByTimeAsync(800);
    expect(warn).toHaveBeenCalledWith(
      "[Paneloom] workspace 存檔失敗：",
      "Access is denied. (os error 5)",
    );
    await vi.advanceTimersByTimeAsync(5000);
    expect(fakeHost.calls("save_workspace")).toHaveLength(1);
    fakeHost.respond("save_workspace", null);
    state().renameTab("tab-1", "again");
    await vi.advanceTimersByTimeAsync(800);
    expect(fakeHost.calls("save_workspace")).toHaveLength(2);
  });

  test("installing_twice_keeps_one_timer", async () => {
    await boot(stored);
    autosave.startAutosave();
    await vi.advanceTimersByTimeAsync(800);
    state().renameTab("tab-1", "x");
    await vi.advanceTimersByTimeAsync(800);
    expect(saves()).toHaveLength(2);
  });

  test.each<[string, (cmd: string) => void, boolean]>([
    ["no file", (cmd) => fakeHost.respond(cmd, null), false],
    ["an empty file", (cmd) => fakeHost.respond(cmd, ""), false],
    [
      "the layout left by closing the last tab",
      (cmd) =>
        fakeHost.respond(cmd, JSON.stringify({ schemaVersion: 1, activeTabId: "", tabs: [] })),
      false,
    ],
    ["a stored layout", (cmd) => fakeHost.respond(cmd, stored), false],
    [
      "another schema version",
      (cmd) => fakeHost.respond(cmd, JSON.stringify({ schemaVersion: 2, tabs: [tab("X")] })),
      true,
    ],
    [
      "a tab without title",
      (cmd) =>
        fakeHost.respond(
          cmd,
          JSON.stringify({ schemaVersion: 1, tabs: [{ id: "x", tree: leaf("L") }] }),
        ),
      true,
    ],
    ["invalid JSON", (cmd) => fakeHost.respond(cmd, '{ "tabs": [ }'), true],
    ["a rejected read", (cmd) => fakeHost.fail(cmd, "stream did not contain valid UTF-8"), true],
  ])(
    "%s_is_copied_aside_before_the_first_save_only_when_it_could_not_be_used",
    async (_, answer, kept) => {
      vi.useFakeTimers();
      fakeHost.respond("save_workspace", null);
      fakeHost.respond("backup_settings_file", "workspace.json.bak");
      answer("load_workspace");
      autosave.startAutosave();
      await state().hydrate();
      await vi.advanceTimersByTimeAsync(800);
      state().renameTab(state().activeTabId, "later");
      await vi.advanceTimersByTimeAsync(800);
      const order = fakeHost.invocations
        .map((call) => call.cmd)
        .filter((cmd) => cmd !== "load_workspace");
      expect(order).toEqual(
        kept
          ? ["backup_settings_file", "save_workspace", "save_workspace"]
          : ["save_workspace", "save_workspace"],
      );
      if (kept) {
        expect(fakeHost.calls("backup_settings_file")[0].args).toEqual({ file: "workspace" });
        expect(warn).toHaveBeenCalledWith(
          "[Paneloom] workspace 無法使用，原檔已備份為：",
          "workspace.json.bak",
        );
      }
    },
  );

  test("a_file_whose_copy_fails_is_not_saved_over", async () => {
    vi.useFakeTimers();
    fakeHost.respond("save_workspace", null);
    fakeHost.fail("backup_settings_file", "Permission denied (os error 13)");
    fakeHost.respond("load_workspace", "{");
    autosave.startAutosave();
    await state().hydrate();
    await vi.advanceTimersByTimeAsync(800);
    expect(saves()).toEqual([]);
    expect(warn).toHaveBeenLastCalledWith(
      "[Paneloom] workspace 備份失敗，未覆寫原檔：",
      "Permission denied (os error 13)",
    );
  });

  test("a_flush_writes_the_waiting_layout_at_once_and_only_once", async () => {
    await boot(stored);
    await vi.advanceTimersByTimeAsync(800);
    state().renameTab("tab-1", "just now");
    await autosave.flushWorkspaceSave();
    expect(saves()).toHaveLength(2);
    expect(JSON.parse(saves()[1]).tabs[0].title).toBe("just now");
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toHaveLength(2);
  });

  test("closing_the_last_tab_saves_the_empty_state_only_when_the_timer_fires", async () => {
    await boot(null);
    await vi.advanceTimersByTimeAsync(800);
    state().closeTab(state().activeTabId);
    await flushPromises();
    expect(saves()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(800);
    expect(JSON.parse(saves()[1])).toEqual({ schemaVersion: 1, activeTabId: "", tabs: [] });
  });
});

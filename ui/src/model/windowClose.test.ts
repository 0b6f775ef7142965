/// <reference types="vite/client" />
import { fakeHost, freshModelOnFakeHost } from "../test/fakeHost";
import stored from "./__fixtures__/workspace.stored.json?raw";

let close: typeof import("./windowClose");
let workspace: (typeof import("./workspaceStore"))["workspaceStore"];
let profiles: (typeof import("./profileStore"))["profileStore"];

beforeEach(async () => {
  await freshModelOnFakeHost();
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  close = await import("./windowClose");
  ({ workspaceStore: workspace } = await import("./workspaceStore"));
  ({ profileStore: profiles } = await import("./profileStore"));
  const autosave = await import("./settingsAutosave");
  fakeHost.respond("load_workspace", stored);
  fakeHost.respond("load_profiles", null);
  autosave.startAutosave();
  await profiles.getState().load();
  await workspace.getState().hydrate();
  // The saves that every boot writes are done with before each test's own change.
  fakeHost.respond("save_workspace", null);
  fakeHost.respond("save_profiles", null);
  await vi.advanceTimersByTimeAsync(1000);
  fakeHost.invocations = [];
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Records the window's close; the test's responders record the commands. */
function happenings(): string[] {
  const seen: string[] = [];
  const closeWindow = fakeHost.window.close;
  fakeHost.window.close = () => {
    seen.push("close");
    return closeWindow();
  };
  return seen;
}

test("the_changes_still_waiting_are_written_before_the_window_closes", async () => {
  const seen = happenings();
  fakeHost.respond("save_workspace", () => {
    seen.push("save_workspace");
    return null;
  });
  fakeHost.respond("save_profiles", () => {
    seen.push("save_profiles");
    return null;
  });
  workspace.getState().renameTab("tab-1", "renamed just now");
  profiles.getState().setDefault("zsh");
  await close.closeWindow();
  expect(seen).toEqual(["save_workspace", "save_profiles", "close"]);
  const [layout] = fakeHost.calls("save_workspace");
  expect(JSON.parse(layout.args.contents as string).tabs[0].title).toBe("renamed just now");
  const [stored] = fakeHost.calls("save_profiles");
  expect(JSON.parse(stored.args.contents as string).defaultProfileId).toBe("zsh");
  // The timers that were waiting write nothing more.
  await vi.advanceTimersByTimeAsync(5000);
  expect(fakeHost.invocations.map((call) => call.cmd)).toEqual(["save_workspace", "save_profiles"]);
});

test("the_close_waits_for_the_answer_of_a_save_under_way", async () => {
  fakeHost.respond("save_workspace", () => new Promise(() => {}));
  workspace.getState().renameTab("tab-1", "x");
  await vi.advanceTimersByTimeAsync(800);
  expect(fakeHost.pending("save_workspace")).toHaveLength(1);
  void close.closeWindow();
  await vi.advanceTimersByTimeAsync(500);
  expect(fakeHost.window.calls).toEqual([]);
  fakeHost.pending("save_workspace")[0].resolve(null);
  await vi.advanceTimersByTimeAsync(0);
  expect(fakeHost.window.calls).toEqual(["close"]);
});

test.each<[string, () => void]>([
  [
    "a save the host never answers",
    () => fakeHost.respond("save_workspace", () => new Promise(() => {})),
  ],
  [
    "a backup the host never answers",
    () => {
      fakeHost.respond("backup_settings_file", () => new Promise(() => {}));
      workspace.getState().hydrate();
    },
  ],
])("%s_keeps_the_window_open_for_one_second_only", async (_, stall) => {
  fakeHost.respond("load_workspace", "{ unusable");
  stall();
  await vi.advanceTimersByTimeAsync(0);
  workspace.getState().renameTab(workspace.getState().activeTabId, "x");
  void close.closeWindow();
  await vi.advanceTimersByTimeAsync(close.CLOSE_SAVE_WAIT_MS - 1);
  expect(fakeHost.window.calls).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  expect(fakeHost.window.calls).toEqual(["close"]);
});

test("with_nothing_waiting_the_window_closes_at_once", async () => {
  await close.closeWindow();
  expect(fakeHost.window.calls).toEqual(["close"]);
  expect(fakeHost.invocations).toEqual([]);
});

test("requests_while_one_is_under_way_close_the_window_once", async () => {
  fakeHost.respond("save_workspace", () => new Promise(() => {}));
  workspace.getState().renameTab("tab-1", "x");
  const first = close.closeWindow();
  const second = close.closeWindow();
  await vi.advanceTimersByTimeAsync(close.CLOSE_SAVE_WAIT_MS);
  await Promise.all([first, second]);
  expect(fakeHost.window.calls).toEqual(["close"]);
  expect(fakeHost.calls("save_workspace")).toHaveLength(1);
});

test("a_refused_close_can_be_asked_again", async () => {
  fakeHost.window.close = () => Promise.reject("refused");
  await close.closeWindow();
  let closes = 0;
  fakeHost.window.close = async () => void closes++;
  await close.closeWindow();
  expect(closes).toBe(1);
});

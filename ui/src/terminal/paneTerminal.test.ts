import { fakeHost, type FakeChannel } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { localeStore } from "../model/i18n/localeStore";
import { findLeaf, newLeaf, type PaneNode } from "../model/paneTree";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import type { PaneTerminal } from "./paneTerminal";
import type { PtyEvent } from "./ptyEvent";
import {
  disposeSession,
  disposeSessionById,
  ensureSession,
  getSession,
  pruneSessions,
} from "./sessionRegistry";
import { terminalTheme } from "./terminalTheme";
import { installXtermStubs, screenText, settleWrites, testSpawn } from "./testSupport";

vi.mock("../host", () => import("../test/fakeHost"));

installXtermStubs();
// The emulator is real: its first terminals are slow to build on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const PANE = "pane-1";

/** A tab holding the pane and a sibling, so that closing the pane leaves the tab standing. */
function layoutWith(paneId: string): void {
  const sibling = newLeaf("bash", "sibling");
  const tree: PaneNode = {
    kind: "split",
    id: "split-1",
    direction: "row",
    sizes: [50, 50],
    children: [{ ...newLeaf("bash", "pane"), id: paneId }, sibling],
  };
  workspaceStore.setState({
    tabs: [{ id: "tab-1", title: "t", tree, activeLeafId: paneId }],
    activeTabId: "tab-1",
    paneEpoch: {},
  });
}

function paneInLayout(paneId: string): boolean {
  return workspaceStore.getState().tabs.some((tab) => findLeaf(tab.tree, paneId) !== null);
}

function channelOf(paneId: string, nth = 0): FakeChannel<PtyEvent> {
  const call = fakeHost.calls("spawn_pty").filter((c) => c.args.paneId === paneId)[nth];
  return call.args.onOutput as FakeChannel<PtyEvent>;
}

function writesTo(paneId: string): string[] {
  return fakeHost
    .calls("write_pty")
    .filter((call) => call.args.paneId === paneId)
    .map((call) => call.args.data as string);
}

/** Starts a session whose shell has started. */
async function runningSession(fields = {}): Promise<PaneTerminal> {
  fakeHost.respond("spawn_pty", null);
  const session = ensureSession(PANE, testSpawn(fields));
  await session.ready;
  return session;
}

function bytesOf(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
  layoutWith(PANE);
});

afterEach(() => {
  pruneSessions(new Set());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("creation and start-up", () => {
  it("spawn_pty_carries_the_pane_spawn_at_80_by_24", () => {
    const env = [
      { op: "set" as const, key: "A", value: "1" },
      { op: "unset" as const, key: "B" },
    ];
    ensureSession(PANE, testSpawn({ cwd: "  /work/src  ", env }));
    const [call] = fakeHost.calls("spawn_pty");
    expect(call.args.paneId).toBe(PANE);
    expect(call.args.opts).toEqual({
      shell: "/bin/bash",
      args: ["-l"],
      cwd: "/work/src",
      env,
      cols: 80,
      rows: 24,
    });
    expect(call.args.onOutput).toBe(fakeHost.channels[0]);
  });

  it.each([
    ["only blanks", " \t "],
    ["empty", ""],
    ["absent", null],
  ])("a_working_directory_that_is_%s_is_sent_as_null", (_, cwd) => {
    ensureSession(PANE, testSpawn({ cwd }));
    expect((fakeHost.calls("spawn_pty")[0].args.opts as { cwd: unknown }).cwd).toBeNull();
  });

  it("creates_the_emulator_with_the_pane_options_and_the_current_font_size", () => {
    uiStore.setState({ fontSize: 17 });
    const session = ensureSession(PANE, testSpawn());
    expect(session.term.options).toMatchObject({
      fontFamily: '"Cascadia Mono", "Cascadia Code", Consolas, "Courier New", monospace',
      fontSize: 17,
      lineHeight: 1.2,
      cursorBlink: true,
      cursorStyle: "bar",
      scrollback: 5000,
      allowProposedApi: true,
    });
    expect(session.term.options.theme).toEqual(terminalTheme);
    expect(session.el.className).toBe("terminal-surface");
    // In a tree of its own under the surface, with the emulator's rules: its style sheets restyle only it.
    expect(session.root.host).toBe(session.el);
    expect(session.root.querySelector(".xterm")).not.toBeNull();
    expect(session.root.querySelector("style")?.textContent).toContain(".xterm-viewport");
    expect(document.querySelector(".xterm")).toBeNull();
    expect(session.el.isConnected).toBe(false);
  });

  it("a_registered_pane_keeps_its_terminal_and_ignores_the_new_spawn", () => {
    const first = ensureSession(PANE, testSpawn());
    const again = ensureSession(
      PANE,
      testSpawn({ shell: { ...testSpawn().shell, command: "zsh" } }),
    );
    expect(again).toBe(first);
    expect(getSession(PANE)).toBe(first);
    expect(fakeHost.calls("spawn_pty")).toHaveLength(1);
  });

  it("startup_lines_go_in_one_write_and_the_overlay_stays_1500_ms_after_a_clear", async () => {
    vi.useFakeTimers();
    fakeHost.respond("spawn_pty", null);
    const session = ensureSession(
      PANE,
      testSpawn({
        shell: { ...testSpawn().shell, id: "cmd" },
        startupCommand: "  cd src  \r\n\n npm run dev",
        clearAfterStartup: true,
      }),
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(writesTo(PANE)).toEqual(["cd src\rnpm run dev\rcls\r"]);
    await vi.advanceTimersByTimeAsync(1499);
    expect(session.isReady).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(session.isReady).toBe(true);
  });

  it("clear_after_startup_without_lines_sends_nothing_and_ends_start_up_at_the_answer", async () => {
    const session = await runningSession({ startupCommand: " \n ", clearAfterStartup: true });
    expect(session.isReady).toBe(true);
    expect(writesTo(PANE)).toEqual([]);
  });

  it("input_before_the_spawn_answer_is_forwarded_at_once", () => {
    const session = ensureSession(PANE, testSpawn());
    session.term.input("ls\r");
    expect(writesTo(PANE)).toEqual(["ls\r"]);
    expect(fakeHost.pending("spawn_pty")).toHaveLength(1);
  });

  it("a_failed_spawn_writes_the_red_line_and_later_input_is_still_sent", async () => {
    fakeHost.fail("spawn_pty", "No such file or directory (os error 2)");
    const session = ensureSession(PANE, testSpawn());
    const write = vi.spyOn(session.term, "write");
    await session.ready;
    expect(write).toHaveBeenCalledWith(
      "\r\n\x1b[31mspawn failed: No such file or directory (os error 2)\x1b[0m\r\n",
    );
    expect(session.isReady).toBe(true);
    expect(session.exited).toBe(false);
    session.term.input("x");
    expect(writesTo(PANE)).toEqual(["x"]);
    await settleWrites(session.term);
    expect(screenText(session.term)).toContain(
      "spawn failed: No such file or directory (os error 2)",
    );
  });

  it("a_session_disposed_before_the_spawn_answer_sends_no_startup_commands", async () => {
    const session = ensureSession(PANE, testSpawn({ startupCommand: "make" }));
    disposeSession(PANE, session);
    fakeHost.pending("spawn_pty")[0].resolve(null);
    await session.ready;
    expect(writesTo(PANE)).toEqual([]);
  });
});

describe("output", () => {
  it("each_data_message_is_one_write_of_its_bytes", async () => {
    const session = await runningSession();
    const write = vi.spyOn(session.term, "write");
    await channelOf(PANE).push({ type: "data", bytes: bytesOf("hello") });
    expect(write).toHaveBeenCalledTimes(1);
    expect(write.mock.calls[0][0]).toEqual(bytesOf("hello"));
  });

  it("a_character_split_between_two_messages_is_decoded_whole", async () => {
    const session = await runningSession();
    const euro = bytesOf("€");
    await channelOf(PANE).push({ type: "data", bytes: Uint8Array.of(0x3e, ...euro.slice(0, 2)) });
    await channelOf(PANE).push({ type: "data", bytes: euro.slice(2) });
    expect(screenText(session.term)).toBe(">€");
  });

  it("output_is_acknowledged_only_after_the_emulator_has_processed_it", async () => {
    const session = await runningSession();
    let processed: (() => void) | undefined;
    vi.spyOn(session.term, "write").mockImplementation((_data, callback) => {
      processed = callback;
    });
    const channel = channelOf(PANE);
    let handled = false;
    const push = channel
      .push({ type: "data", bytes: Uint8Array.of(0x41) })
      .then(() => (handled = true));
    await flushPromises();
    expect(handled).toBe(false);
    expect(channel.acknowledged).toBe(0);
    processed!();
    await push;
    expect(channel.acknowledged).toBe(1);
  });

  it("messages_after_disposal_are_dropped", async () => {
    const session = await runningSession();
    const channel = channelOf(PANE);
    disposeSession(PANE, session);
    expect(channel.closed).toBe(true);
    // Even a message the channel had already taken in reaches nothing.
    expect(channel.onmessage({ type: "exit", code: 0 })).toBeUndefined();
    expect(channel.onmessage({ type: "data", bytes: Uint8Array.of(0x41) })).toBeUndefined();
    expect(paneInLayout(PANE)).toBe(true);
  });
});

describe("exit", () => {
  it.each([
    // closeOnExit, code, closes, suffix of the exit line
    [null, 0, true, ""],
    ["onCleanExit", 0, true, ""],
    [null, null, false, ""],
    ["onCleanExit", 3, false, " with code 3"],
    ["never", 0, false, " with code 0"],
    ["never", -1073741510, false, " with code -1073741510"],
    ["always", 7, true, ""],
    ["always", null, true, ""],
  ] as const)("closeOnExit_%s_with_code_%s", async (closeOnExit, code, closes, suffix) => {
    const session = await runningSession({ closeOnExit });
    const write = vi.spyOn(session.term, "write");
    await channelOf(PANE).push({ type: "exit", code });
    expect(paneInLayout(PANE)).toBe(!closes);
    expect(session.exited).toBe(!closes);
    if (closes) {
      expect(write).not.toHaveBeenCalled();
    } else {
      expect(write).toHaveBeenCalledWith(
        `\r\n\x1b[90m[process exited${suffix}] press any key to restart\x1b[0m\r\n`,
      );
    }
  });

  it("the_exit_line_is_in_the_current_language_with_the_english_suffix", async () => {
    localeStore.setState({ locale: "ja" });
    const session = await runningSession({ closeOnExit: "never" });
    await channelOf(PANE).push({ type: "exit", code: 2 });
    await settleWrites(session.term);
    expect(screenText(session.term)).toContain("[process exited with code 2] 任意のキーで再起動");
  });

  it("output_arriving_after_the_exit_line_is_still_written", async () => {
    const session = await runningSession({ closeOnExit: "never" });
    await channelOf(PANE).push({ type: "exit", code: 1 });
    await channelOf(PANE).push({ type: "data", bytes: bytesOf("late") });
    expect(screenText(session.term)).toMatch(/press any key to restart[\s\S]*late/);
  });
});

describe("restart after exit", () => {
  async function exitedSession(): Promise<PaneTerminal> {
    const session = await runningSession({ closeOnExit: "never" });
    await channelOf(PANE).push({ type: "exit", code: 3 });
    return session;
  }

  it.each([
    ["a key", (s: PaneTerminal) => s.term.input("a")],
    ["a paste", (s: PaneTerminal) => s.term.paste("pasted")],
  ])("%s_restarts_the_pane_and_never_reaches_a_shell", async (_, give) => {
    const session = await exitedSession();
    give(session);
    expect(getSession(PANE)).toBe(session);
    await vi.waitFor(() => expect(getSession(PANE)).toBeUndefined());
    expect(workspaceStore.getState().paneEpoch[PANE]).toBe(1);
    expect(fakeHost.calls("kill_pty").map((c) => c.args)).toEqual([{ paneId: PANE }]);
    // The view then creates the fresh terminal; the key is in no write at all.
    const fresh = ensureSession(PANE, testSpawn());
    expect(fresh).not.toBe(session);
    expect(channelOf(PANE, 1)).not.toBe(channelOf(PANE, 0));
    expect(writesTo(PANE)).toEqual([]);
  });

  it("several_inputs_before_the_restart_restart_once", async () => {
    const session = await exitedSession();
    session.term.input("a");
    session.term.input("b");
    await vi.waitFor(() => expect(getSession(PANE)).toBeUndefined());
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(workspaceStore.getState().paneEpoch[PANE]).toBe(1);
    expect(fakeHost.calls("kill_pty")).toHaveLength(1);
  });

  it("a_pane_restarted_otherwise_before_the_timer_keeps_its_new_terminal", async () => {
    const session = await exitedSession();
    session.term.input("a");
    // The settings restart gets in first: dispose, bump, and the view makes a fresh terminal.
    disposeSessionById(PANE);
    workspaceStore.getState().bumpPaneEpoch(PANE);
    const fresh = ensureSession(PANE, testSpawn());
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(getSession(PANE)).toBe(fresh);
    expect(workspaceStore.getState().paneEpoch[PANE]).toBe(1);
    expect(fakeHost.calls("kill_pty")).toHaveLength(1);
  });

  it("a_restart_drops_the_killed_shells_exit_message", async () => {
    const session = await runningSession({ closeOnExit: "always" });
    const oldChannel = channelOf(PANE);
    disposeSessionById(PANE);
    await oldChannel.push({ type: "exit", code: 1 });
    oldChannel.onmessage({ type: "exit", code: 1 });
    expect(paneInLayout(PANE)).toBe(true);
    expect(session.exited).toBe(false);
  });
});

describe("disposal", () => {
  it("ends_input_channel_shell_emulator_and_element_in_that_order", async () => {
    const session = await runningSession();
    const parent = document.createElement("div");
    parent.appendChild(session.el);
    const order: string[] = [];
    const channel = channelOf(PANE);
    vi.spyOn(session.dataSub, "dispose").mockImplementation(() => void order.push("input"));
    const closeChannel = channel.close.bind(channel);
    vi.spyOn(channel, "close").mockImplementation(() => {
      order.push("channel");
      closeChannel();
    });
    const invoke = fakeHost.invoke;
    vi.spyOn(fakeHost, "invoke").mockImplementation((cmd, args) => {
      order.push(cmd);
      return invoke(cmd, args);
    });
    const disposeTerm = session.term.dispose.bind(session.term);
    vi.spyOn(session.term, "dispose").mockImplementation(() => {
      order.push("emulator");
      disposeTerm();
    });
    const removeEl = session.el.remove.bind(session.el);
    vi.spyOn(session.el, "remove").mockImplementation(() => {
      order.push("element");
      removeEl();
    });

    disposeSession(PANE, session);

    expect(order).toEqual(["input", "channel", "kill_pty", "emulator", "element"]);
    expect(getSession(PANE)).toBeUndefined();
    expect(session.el.parentElement).toBeNull();
    expect(fakeHost.calls("kill_pty")[0].args).toEqual({ paneId: PANE });
  });

  it("disposing_twice_or_a_stale_terminal_never_ends_the_newer_session", async () => {
    const old = await runningSession();
    disposeSession(PANE, old);
    const fresh = ensureSession(PANE, testSpawn());
    disposeSession(PANE, old);
    expect(getSession(PANE)).toBe(fresh);
    expect(fakeHost.calls("kill_pty")).toHaveLength(1);
  });

  it("output_pending_in_the_emulator_settles_at_disposal", async () => {
    const session = await runningSession();
    vi.spyOn(session.term, "write").mockImplementation(() => {});
    let settled = false;
    void channelOf(PANE)
      .push({ type: "data", bytes: Uint8Array.of(0x41) })
      .then(() => (settled = true));
    await flushPromises();
    expect(settled).toBe(false);
    disposeSession(PANE, session);
    await flushPromises();
    expect(settled).toBe(true);
  });

  it("pruning_disposes_exactly_the_panes_that_left_the_layout", () => {
    for (const id of ["a", "b", "c"]) ensureSession(id, testSpawn());
    pruneSessions(new Set(["b", "elsewhere"]));
    expect(["a", "b", "c"].map((id) => getSession(id) !== undefined)).toEqual([false, true, false]);
    expect(fakeHost.calls("kill_pty").map((c) => c.args.paneId)).toEqual(["a", "c"]);
  });

  it("disposeSessionById_of_an_unknown_pane_does_nothing", () => {
    disposeSessionById("nobody");
    expect(fakeHost.invocations.filter((c) => c.cmd === "kill_pty")).toEqual([]);
  });
});

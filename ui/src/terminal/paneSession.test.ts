// @vitest-environment node
// The session protocol runs without a page: no DOM, no emulator, only a screen that records.
import { fakeHost, type FakeChannel } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { PaneSession, type SessionOwner, type SessionScreen } from "./paneSession";
import type { PtyEvent } from "./ptyEvent";
import { testSpawn } from "./testSupport";

// The start language is read from the browser's preferences; without a page there are none.
vi.hoisted(() => vi.stubGlobal("navigator", { language: "en", languages: ["en"] }));
vi.mock("../host", () => import("../test/fakeHost"));

const PANE = "pane-1";

/** A screen of 80 by 24 that reports each write done only when the test says so. */
class RecordingScreen implements SessionScreen {
  cols = 80;
  rows = 24;
  readonly written: string[] = [];
  readonly unreported: (() => void)[] = [];

  write(data: string | Uint8Array, written?: () => void): void {
    this.written.push(typeof data === "string" ? data : new TextDecoder().decode(data));
    if (written) this.unreported.push(written);
  }
}

let screen: RecordingScreen;
let owner: { closePane: ReturnType<typeof vi.fn>; restart: ReturnType<typeof vi.fn> };

function start(fields = {}): PaneSession {
  return new PaneSession(PANE, testSpawn(fields), screen, owner as SessionOwner);
}

const channel = () => fakeHost.calls("spawn_pty")[0].args.onOutput as FakeChannel<PtyEvent>;
const data = (text: string): PtyEvent => ({ type: "data", bytes: new TextEncoder().encode(text) });
const shellInput = () => fakeHost.calls("write_pty").map((call) => call.args.data);

beforeEach(() => {
  fakeHost.reset();
  screen = new RecordingScreen();
  owner = { closePane: vi.fn(), restart: vi.fn() };
});

afterEach(() => vi.useRealTimers());

test("output_is_acknowledged_only_once_the_screen_has_processed_it", async () => {
  fakeHost.respond("spawn_pty", null);
  const session = start();
  await session.ready;
  expect(fakeHost.calls("spawn_pty")[0].args.opts).toMatchObject({ cols: 80, rows: 24 });
  let handled = false;
  void channel()
    .push(data("hello"))
    .then(() => (handled = true));
  await flushPromises();
  expect(screen.written).toEqual(["hello"]);
  expect(handled).toBe(false);
  screen.unreported[0]();
  await flushPromises();
  expect(handled).toBe(true);
});

test.each<[string, string | null, number | null, boolean]>([
  ["an unset rule after code 0", null, 0, true],
  ["an unset rule after code 1", null, 1, false],
  ["always, after a signal", "always", null, true],
  ["never, after code 0", "never", 0, false],
])("an_exit_under_%s_closes_the_pane_or_offers_the_restart", async (_, rule, code, closes) => {
  vi.useFakeTimers();
  fakeHost.respond("spawn_pty", null);
  const session = start({ closeOnExit: rule });
  await session.ready;
  await channel().push({ type: "exit", code });
  expect(owner.closePane.mock.calls).toEqual(closes ? [[PANE]] : []);
  expect(session.exited).toBe(!closes);
  if (closes) return;
  expect(screen.written.at(-1)).toContain("[process exited");
  // The key after the exit restarts the pane once it has been handled, and never reaches a shell.
  session.input("x");
  expect(owner.restart).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(0);
  expect(owner.restart).toHaveBeenCalledTimes(1);
  expect(shellInput()).toEqual([]);
});

test("ending_settles_the_output_in_flight_drops_later_output_and_kills_the_shell_once", async () => {
  fakeHost.respond("spawn_pty", null);
  const session = start();
  await session.ready;
  let handled = false;
  void channel()
    .push(data("half"))
    .then(() => (handled = true));
  await flushPromises();
  session.end();
  session.end();
  await flushPromises();
  expect(handled).toBe(true);
  expect(fakeHost.calls("kill_pty").map((call) => call.args)).toEqual([{ paneId: PANE }]);
  await channel().push(data("late"));
  await channel().push({ type: "exit", code: 0 });
  expect(screen.written).toEqual(["half"]);
  expect(owner.closePane).not.toHaveBeenCalled();
});

test("a_failed_start_shows_the_host_s_reason_and_the_session_still_becomes_ready", async () => {
  fakeHost.fail("spawn_pty", "No such file or directory (os error 2)");
  const session = start();
  await session.ready;
  expect(session.isReady).toBe(true);
  expect(screen.written).toHaveLength(1);
  expect(screen.written[0]).toContain("No such file or directory (os error 2)");
});

test("a_session_ended_while_its_shell_starts_types_nothing_and_shows_nothing", async () => {
  const session = start({ startupCommand: "make" });
  session.end();
  fakeHost.pending("spawn_pty")[0].reject("gone");
  await session.ready;
  expect(shellInput()).toEqual([]);
  expect(screen.written).toEqual([]);
});

test("input_and_size_go_to_the_pane_s_shell", async () => {
  fakeHost.respond("spawn_pty", null);
  const session = start();
  await session.ready;
  session.input("ls\r");
  screen.cols = 120;
  screen.rows = 40;
  session.reportSize();
  expect(shellInput()).toEqual(["ls\r"]);
  expect(fakeHost.calls("resize_pty").map((call) => call.args)).toEqual([
    { paneId: PANE, cols: 120, rows: 40 },
  ]);
});

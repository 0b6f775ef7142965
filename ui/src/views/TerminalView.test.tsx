import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { Mock } from "vitest";
import { fakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { localeStore } from "../model/i18n/localeStore";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import type { PtyEvent } from "../terminal/ptyEvent";
import { installFocusReturn, returnFocusSoon } from "../keyboard/paneFocus";
import { applyFontSize, getSession, pruneSessions } from "../terminal/sessionRegistry";
import { leaf, row } from "../test/trees";
import {
  FakeResizeObserver,
  hostSize,
  installHostSizing,
  installXtermStubs,
  settleWrites,
  testSpawn,
} from "../terminal/testSupport";
import { PaneTreeView } from "./PaneTreeView";
import { TerminalView } from "./TerminalView";

vi.mock("../host", () => import("../test/fakeHost"));

installXtermStubs();
// The emulator is real: its first terminals are slow to build on a busy machine.
vi.setConfig({ testTimeout: 30_000 });
installHostSizing();

const PANE = "pane-1";

function resizes(): unknown[] {
  return fakeHost.calls("resize_pty").map((call) => call.args);
}

function hostOf(container: HTMLElement): HTMLElement {
  return container.querySelector(".terminal-host") as HTMLElement;
}

function frame(): Promise<void> {
  return act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
}

/** Resolves once the timers already due have run. */
function task(): Promise<void> {
  return act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}

let clipboard: {
  readText: Mock<() => Promise<string>>;
  writeText: Mock<(text: string) => Promise<void>>;
};

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
  workspaceStore.setState({ paneEpoch: {} });
  hostSize.width = 800;
  hostSize.height = 600;
  clipboard = {
    readText: vi.fn(async () => ""),
    writeText: vi.fn(async (_text: string) => {}),
  };
  fakeHost.respond("clipboard.read_text", () => clipboard.readText());
  fakeHost.respond("clipboard.write_text", (args: Record<string, unknown>) =>
    clipboard.writeText(args.text as string),
  );
});

afterEach(() => {
  cleanup();
  pruneSessions(new Set());
});

describe("attach", () => {
  it("starts_the_session_shows_the_overlay_and_sends_the_size_before_the_spawn_answer", async () => {
    const { container } = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const session = getSession(PANE)!;
    expect(hostOf(container).firstElementChild).toBe(session.el);
    expect(container.querySelector(".terminal-booting")?.textContent).toBe("Starting…");
    expect(fakeHost.invocations.map((call) => call.cmd)).toEqual(["spawn_pty", "resize_pty"]);
    expect(fakeHost.pending("spawn_pty")).toHaveLength(1);

    await act(async () => fakeHost.pending("spawn_pty")[0].resolve(null));
    expect(container.querySelector(".terminal-booting")).toBeNull();
  });

  it("every_size_notification_fits_and_resends_the_size", () => {
    const { container } = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    FakeResizeObserver.notify(hostOf(container));
    FakeResizeObserver.notify(hostOf(container));
    expect(resizes()).toEqual(Array(3).fill({ paneId: PANE, cols: 80, rows: 24 }));
  });

  it.each([
    [0, 600],
    [800, 0],
  ])("a_host_of_%i_by_%i_sends_no_size", (width, height) => {
    hostSize.width = width;
    hostSize.height = height;
    const { container } = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    FakeResizeObserver.notify(hostOf(container));
    expect(resizes()).toEqual([]);
    expect(fakeHost.calls("spawn_pty")).toHaveLength(1);
  });

  it("a_fit_that_throws_sends_no_size", async () => {
    const { container, rerender } = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    vi.spyOn(getSession(PANE)!.fit, "proposeDimensions").mockImplementation(() => {
      throw new Error("no renderer");
    });
    fakeHost.reset();
    FakeResizeObserver.notify(hostOf(container));
    rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={true} focused={true} />,
    );
    await frame();
    expect(resizes()).toEqual([]);
    expect(getSession(PANE)!.el.contains(document.activeElement)).toBe(false);
  });

  it("a_view_that_goes_away_keeps_the_session_and_the_next_view_takes_its_element", async () => {
    fakeHost.respond("spawn_pty", null);
    const first = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const session = getSession(PANE)!;
    await act(() => session.ready);
    first.unmount();
    expect(session.el.parentElement).toBeNull();
    expect(getSession(PANE)).toBe(session);
    expect(fakeHost.calls("kill_pty")).toEqual([]);

    const second = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    expect(hostOf(second.container).firstElementChild).toBe(session.el);
    expect(second.container.querySelector(".terminal-booting")).toBeNull();
    expect(fakeHost.calls("spawn_pty")).toHaveLength(1);
  });

  it("a_view_handed_another_pane_lets_the_first_pane_move_to_its_new_view", () => {
    const a = render(
      <TerminalView paneId="A" spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const movedEl = getSession("A")!.el;
    // After a move the old place shows pane B and a new place shows pane A.
    a.rerender(
      <TerminalView paneId="B" spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const b = render(
      <TerminalView paneId="A" spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    expect(hostOf(b.container).firstElementChild).toBe(movedEl);
    expect(hostOf(a.container).firstElementChild).toBe(getSession("B")!.el);
    expect(fakeHost.calls("spawn_pty").map((call) => call.args.paneId)).toEqual(["A", "B"]);
    expect(fakeHost.calls("kill_pty")).toEqual([]);
  });

  it("an_epoch_change_attaches_a_fresh_terminal_from_the_latest_spawn", () => {
    const view = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const first = getSession(PANE)!;
    const zsh = testSpawn({ shell: { ...testSpawn().shell, command: "/bin/zsh" } });
    view.rerender(
      <TerminalView paneId={PANE} spawn={zsh} epoch={0} active={false} focused={true} />,
    );
    expect(getSession(PANE)).toBe(first);

    pruneSessions(new Set());
    view.rerender(
      <TerminalView paneId={PANE} spawn={zsh} epoch={1} active={false} focused={true} />,
    );
    const fresh = getSession(PANE)!;
    expect(fresh).not.toBe(first);
    expect(hostOf(view.container).firstElementChild).toBe(fresh.el);
    const shells = fakeHost.calls("spawn_pty").map((c) => (c.args.opts as { shell: string }).shell);
    expect(shells).toEqual(["/bin/bash", "/bin/zsh"]);
  });
  it("the_old_terminal_ending_start_up_late_keeps_the_overlay_of_the_fresh_one", async () => {
    const view = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const old = getSession(PANE)!;
    pruneSessions(new Set());
    view.rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={1} active={false} focused={true} />,
    );
    const [oldSpawn] = fakeHost.pending("spawn_pty");
    await act(async () => {
      oldSpawn.resolve(null);
      await old.ready;
    });
    expect(view.container.querySelector(".terminal-booting")).not.toBeNull();
    await act(async () => fakeHost.pending("spawn_pty")[0].resolve(null));
    expect(view.container.querySelector(".terminal-booting")).toBeNull();
  });
});

describe("activation", () => {
  it("an_active_view_fits_reports_and_takes_the_focus_at_the_next_frame", async () => {
    render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={true} focused={true} />,
    );
    const session = getSession(PANE)!;
    expect(resizes()).toHaveLength(1);
    expect(session.el.contains(document.activeElement)).toBe(false);
    await frame();
    expect(resizes()).toHaveLength(2);
    expect(session.el.contains(document.activeElement)).toBe(true);
  });

  it("a_tab_becoming_active_activates_its_view_and_a_hidden_one_does_not", async () => {
    hostSize.width = 0;
    const view = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    await frame();
    view.rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={true} focused={true} />,
    );
    await frame();
    expect(resizes()).toEqual([]);

    hostSize.width = 800;
    view.rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    view.rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={true} focused={true} />,
    );
    await frame();
    expect(resizes()).toEqual([{ paneId: PANE, cols: 80, rows: 24 }]);
    expect(getSession(PANE)!.el.contains(document.activeElement)).toBe(true);
  });

  it("turning_inactive_before_the_frame_cancels_the_activation", async () => {
    const view = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={true} focused={true} />,
    );
    view.rerender(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    await frame();
    expect(resizes()).toHaveLength(1);
  });

  it("a_restart_by_key_leaves_the_keyboard_focus_in_the_new_terminal", async () => {
    fakeHost.respond("spawn_pty", null);
    const spawn = testSpawn({ closeOnExit: "never" });
    const view = render(
      <TerminalView paneId={PANE} spawn={spawn} epoch={0} active={true} focused={true} />,
    );
    await frame();
    const old = getSession(PANE)!;
    await act(() => old.ready);
    const channel = fakeHost.calls("spawn_pty")[0].args.onOutput as {
      push(m: PtyEvent): Promise<void>;
    };
    await channel.push({ type: "exit", code: 1 });
    old.term.input("x");
    await vi.waitFor(() => expect(workspaceStore.getState().paneEpoch[PANE]).toBe(1));
    view.rerender(
      <TerminalView paneId={PANE} spawn={spawn} epoch={1} active={true} focused={true} />,
    );
    const fresh = getSession(PANE)!;
    expect(fresh).not.toBe(old);
    expect(fresh.el.contains(document.activeElement)).toBe(true);
    await act(() => fresh.ready);
  });
});

describe("many terminals at once", () => {
  // The clock, among others.
  afterEach(() => vi.restoreAllMocks());

  /** Views of the given panes, those named in `hidden` inside a hidden tab. */
  function renderPanes(ids: string[], hidden: string[] = []) {
    return render(
      <>
        {ids.map((id) => (
          <div key={id} className={hidden.includes(id) ? "hidden" : undefined}>
            <TerminalView
              paneId={id}
              spawn={testSpawn()}
              epoch={0}
              active={false}
              focused={false}
            />
          </div>
        ))}
      </>,
    );
  }

  // Each resize restyles the page: reading a size after it would lay the whole page out again.
  /** Records reads and resizes of the panes' terminals, in the order they happen, into `order`. */
  function recordFits(ids: string[], order: string[]) {
    ids.forEach((id, i) => {
      const session = getSession(id)!;
      vi.spyOn(session.fit, "proposeDimensions").mockImplementation(() => {
        order.push(`read ${id}`);
        return { cols: 50 + i, rows: 20 };
      });
      const resize = session.term.resize.bind(session.term);
      vi.spyOn(session.term, "resize").mockImplementation((cols, rows) => {
        order.push(`resize ${id}`);
        resize(cols, rows);
      });
    });
  }

  it("a_size_change_of_many_hosts_reads_every_size_before_resizing_any_terminal", () => {
    const ids = ["a", "b", "c"];
    const { container } = renderPanes(ids);
    // However slow this machine's resizes are, the batch stays within its time.
    vi.spyOn(performance, "now").mockReturnValue(0);
    const order: string[] = [];
    recordFits(ids, order);
    fakeHost.reset();
    FakeResizeObserver.notifyAll([...container.querySelectorAll(".terminal-host")]);
    expect(order).toEqual(["read a", "read b", "read c", "resize a", "resize b", "resize c"]);
    expect(resizes()).toEqual(ids.map((id, i) => ({ paneId: id, cols: 50 + i, rows: 20 })));
  });

  // The page draws nothing while a batch runs: with many panes one batch would block it for long.
  it("a_batch_that_takes_too_long_leaves_the_remaining_terminals_to_the_next_frame", async () => {
    const ids = ["a", "b", "c", "d"];
    const { container } = renderPanes(ids);
    const order: string[] = [];
    recordFits(ids, order);
    // Every reading of the clock finds 10 ms more gone.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 10));
    fakeHost.reset();
    FakeResizeObserver.notifyAll([...container.querySelectorAll(".terminal-host")]);
    expect(order).toEqual(["read a", "read b", "read c", "read d", "resize a", "resize b"]);
    expect(resizes().map((size) => (size as { paneId: string }).paneId)).toEqual(["a", "b"]);

    order.length = 0;
    await frame();
    expect(order).toEqual(["read c", "read d", "resize c", "resize d"]);
    expect(resizes()).toEqual(ids.map((id, i) => ({ paneId: id, cols: 50 + i, rows: 20 })));
  });

  it("a_font_change_reaches_the_shown_terminals_and_a_hidden_tabs_once_it_is_shown", async () => {
    const { container } = renderPanes(["shown", "failing", "later"], ["later"]);
    const start = getSession("later")!.term.options.fontSize;
    vi.spyOn(getSession("failing")!.fit, "proposeDimensions").mockImplementation(() => {
      throw new Error("not measurable");
    });
    fakeHost.reset();
    applyFontSize(21);
    const sizes = () =>
      ["shown", "failing", "later"].map((id) => getSession(id)!.term.options.fontSize);
    // A few terminals a frame: the last of them within a few frames.
    await act(() => vi.waitFor(() => expect(sizes()).toEqual([21, 21, start]), { timeout: 5000 }));
    await frame();
    expect(sizes()).toEqual([21, 21, start]);
    expect(resizes()).toEqual([{ paneId: "shown", cols: 80, rows: 24 }]);

    fakeHost.reset();
    const later = container.querySelector(".hidden")!;
    later.classList.remove("hidden");
    FakeResizeObserver.notify(hostOf(later as HTMLElement));
    await act(() => vi.waitFor(() => expect(sizes()).toEqual([21, 21, 21]), { timeout: 5000 }));
    await frame();
    expect(resizes()).toEqual([{ paneId: "later", cols: 80, rows: 24 }]);
  });
});

describe("right-click", () => {
  async function viewWithText(text: string) {
    fakeHost.respond("spawn_pty", null);
    const view = render(
      <TerminalView paneId={PANE} spawn={testSpawn()} epoch={0} active={false} focused={true} />,
    );
    const session = getSession(PANE)!;
    await act(() => session.ready);
    session.term.write(text);
    await settleWrites(session.term);
    const wrap = view.container.querySelector(".terminal-host-wrap")!;
    return { session, rightClick: () => fireEvent.contextMenu(wrap) };
  }

  it("with_a_selection_copies_it_and_clears_it", async () => {
    const { session, rightClick } = await viewWithText("hello world");
    session.term.select(6, 0, 5);
    expect(rightClick()).toBe(false);
    expect(clipboard.writeText).toHaveBeenCalledWith("world");
    expect(session.term.hasSelection()).toBe(false);
    expect(clipboard.readText).not.toHaveBeenCalled();
    expect(fakeHost.calls("write_pty")).toEqual([]);
  });

  it.each([
    ["pastes_the_clipboard_as_input", async () => "echo hi", ["echo hi"]],
    ["with_an_empty_clipboard_does_nothing", async () => "", []],
    [
      "with_a_refused_clipboard_does_nothing",
      async () => {
        throw new DOMException("denied", "NotAllowedError");
      },
      [],
    ],
  ])("without_a_selection_%s", async (_, readText, written) => {
    clipboard.readText.mockImplementation(readText);
    const { rightClick } = await viewWithText("prompt$ ");
    expect(rightClick()).toBe(false);
    await flushPromises();
    expect(clipboard.readText).toHaveBeenCalledTimes(1);
    expect(fakeHost.calls("write_pty").map((call) => call.args.data)).toEqual(written);
  });

  it("a_refused_clipboard_write_still_clears_the_selection_quietly", async () => {
    clipboard.writeText.mockImplementation(async () => {
      throw new DOMException("denied", "NotAllowedError");
    });
    const { session, rightClick } = await viewWithText("abc");
    session.term.selectAll();
    rightClick();
    await flushPromises();
    expect(session.term.hasSelection()).toBe(false);
  });
});

describe("keyboard focus", () => {
  // Fields inside a pane give way to its terminal; these views stand in panes as in the window.
  const view = (paneId: string, focused: boolean, active = true) => (
    <div className="pane">
      <TerminalView
        paneId={paneId}
        spawn={testSpawn()}
        epoch={0}
        active={active}
        focused={focused}
      />
    </div>
  );
  const hasFocus = (paneId: string) => getSession(paneId)!.el.contains(document.activeElement);

  function showTab(activeLeafId: string) {
    workspaceStore.setState({
      activeTabId: "tab-1",
      tabs: [{ id: "tab-1", title: "t", tree: row(leaf("A"), leaf("B")), activeLeafId }],
    });
  }

  afterEach(() => {
    document.querySelectorAll("input.tab-rename").forEach((el) => el.remove());
    uiStore.setState({ openOverlays: 0 });
  });

  it("only_the_tabs_active_pane_takes_the_focus_whatever_its_place_in_the_tree", async () => {
    // B comes last in the tree's order, so it would be the last to take the focus.
    render(
      <>
        {view("A", true)}
        {view("B", false)}
      </>,
    );
    await frame();
    expect(hasFocus("A")).toBe(true);
    expect(hasFocus("B")).toBe(false);
    expect(resizes()).toHaveLength(4);
  });

  it("the_ring_moving_to_another_pane_moves_the_focus_with_it", async () => {
    const panes = (focusedPane: string) => (
      <>
        {view("A", focusedPane === "A")}
        {view("B", focusedPane === "B")}
      </>
    );
    const { rerender } = render(panes("A"));
    await frame();
    rerender(panes("B"));
    expect(hasFocus("A")).toBe(true);
    await frame();
    expect(hasFocus("B")).toBe(true);
  });

  // A click makes the pane the active one; Ctrl+Shift+F opens its search field before the next frame.
  it("a_field_of_the_pane_itself_focused_before_its_activation_frame_keeps_the_focus", async () => {
    const panes = (focusedPane: string) => (
      <>
        {view("A", focusedPane === "A")}
        {view("B", focusedPane === "B")}
      </>
    );
    const { container, rerender } = render(panes("A"));
    await frame();
    rerender(panes("B"));
    const field = container
      .querySelectorAll(".pane")[1]
      .appendChild(document.createElement("input"));
    field.focus();
    await frame();
    expect(document.activeElement).toBe(field);
    expect(hasFocus("B")).toBe(false);
  });

  it("a_hidden_tabs_active_pane_does_not_take_the_focus", async () => {
    render(view("A", true, false));
    await frame();
    expect(hasFocus("A")).toBe(false);
  });

  it.each([
    // Whatever it is: every menu, popover and dialog counts itself open while it is shown.
    ["an_open_dialog", () => uiStore.getState().overlayOpened()],
    [
      "a_field_of_the_title_bar_being_typed_in",
      () => {
        const field = Object.assign(document.createElement("input"), { className: "tab-rename" });
        document.body.append(field);
        field.focus();
      },
    ],
  ])("%s_keeps_the_keys", async (_, hold) => {
    hold();
    render(view("A", true));
    await frame();
    expect(hasFocus("A")).toBe(false);
  });

  it("a_terminal_that_takes_the_focus_makes_its_pane_the_active_one", async () => {
    showTab("A");
    const tab = workspaceStore.getState().tabs[0];
    render(<PaneTreeView tabId="tab-1" node={tab.tree} activeLeafId="A" tabActive={true} />);
    await frame();
    getSession("B")!.term.focus();
    expect(workspaceStore.getState().tabs[0].activeLeafId).toBe("B");
  });

  it("focus_that_falls_to_nothing_returns_to_the_active_pane_without_waiting_for_a_frame", async () => {
    showTab("B");
    const remove = installFocusReturn();
    render(
      <>
        {view("A", false)}
        {view("B", true)}
      </>,
    );
    await frame();
    expect(hasFocus("B")).toBe(true);
    // An idle web view may draw no frame for a long while; the keys typed meanwhile must reach B.
    const noFrames = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    const button = document.body.appendChild(document.createElement("button"));
    try {
      (getSession("B")!.root.activeElement as HTMLElement).blur();
      expect(document.activeElement).toBe(document.body);
      await task();
      expect(hasFocus("B")).toBe(true);
      // A press focused a header button, which opened an overlay; the overlay has gone again.
      button.focus();
      returnFocusSoon();
      await task();
      expect(hasFocus("B")).toBe(true);
    } finally {
      noFrames.mockRestore();
      button.remove();
      remove();
    }
  });
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { DRAG_REGION_ATTRIBUTE } from "../host";
import { localeStore } from "../model/i18n/localeStore";
import { profileStore } from "../model/profileStore";
import { shellCatalog, type ShellEntry } from "../model/shellCatalog";
import { workspaceStore } from "../model/workspaceStore";
import { FakeResizeObserver } from "../terminal/testSupport";
import { leaf, row, shape } from "../test/trees";
import { TabStrip } from "./TabStrip";
import { TitleBar } from "./TitleBar";

vi.mock("../host", () => import("../test/fakeHost"));

window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;

const shell = (id: string, color: string): ShellEntry => ({
  id,
  label: id,
  command: id,
  args: [],
  color,
});

beforeEach(() => {
  localeStore.setState({ locale: "en" });
  shellCatalog.setState({
    shells: [shell("pwsh", "#111111"), shell("gitbash", "#e8532a"), shell("cmd", "#333333")],
  });
  profileStore.setState({
    profiles: [
      { id: "pwsh", name: "PowerShell", shellId: "pwsh" },
      { id: "git", name: "Git Bash", shellId: "gitbash" },
    ],
    defaultProfileId: "pwsh",
  });
  workspaceStore.setState({
    tabs: ["X", "Y", "Z"].map((id) => ({
      id,
      title: `tab ${id}`,
      tree: leaf(`${id}1`),
      activeLeafId: `${id}1`,
    })),
    activeTabId: "X",
  });
});

afterEach(cleanup);

const state = () => workspaceStore.getState();
const order = () => state().tabs.map((tab) => tab.id);
const tabEl = (id: string) => screen.getByText(`tab ${id}`).closest(".tab") as HTMLElement;
const renameField = () => document.querySelector(".tab-rename") as HTMLInputElement;

describe("renaming a tab", () => {
  test("double_click_opens_a_focused_field_with_the_current_title", () => {
    render(<TabStrip />);
    fireEvent.doubleClick(tabEl("Y"));
    expect(renameField().value).toBe("tab Y");
    expect(document.activeElement).toBe(renameField());
    expect(screen.queryByText("tab Y")).toBeNull();
  });

  test.each([
    ["blanks around the new title are dropped", "  Build  ", "blur", "Build"],
    ["Enter commits like leaving the field", "Logs", "Enter", "Logs"],
    ["an empty text keeps the old title", "", "blur", "tab Y"],
    ["an all-blank text keeps the old title", "   ", "Enter", "tab Y"],
    ["Escape keeps the old title", "Discarded", "Escape", "tab Y"],
  ])("%s", (_name, typed, ending, title) => {
    render(<TabStrip />);
    fireEvent.doubleClick(tabEl("Y"));
    fireEvent.change(renameField(), { target: { value: typed } });
    act(() => {
      if (ending === "blur") renameField().blur();
      else fireEvent.keyDown(renameField(), { key: ending });
    });
    expect(state().tabs[1].title).toBe(title);
    expect(renameField()).toBeNull();
    expect(screen.getByText(title).className).toBe("tab-title");
  });
});

describe("renaming a tab with an input method", () => {
  // The keys the input method still holds: they finish or cancel the composition, not the rename.
  test.each([
    ["the Enter that confirms it", { key: "Enter", isComposing: true }],
    ["the Escape that cancels it", { key: "Escape", isComposing: true }],
    ["an Enter the engine marks only as processed by it", { key: "Enter", keyCode: 229 }],
  ])("%s_leaves_the_field_open", (_name, key) => {
    render(<TabStrip />);
    fireEvent.doubleClick(tabEl("Y"));
    const field = renameField();
    fireEvent.compositionStart(field);
    fireEvent.change(field, { target: { value: "ビル" } });
    fireEvent.keyDown(field, key);
    expect(renameField()).toBe(field);
    expect(document.activeElement).toBe(field);
    expect(state().tabs[1].title).toBe("tab Y");

    // Once the composition has ended, Enter commits the composed title.
    fireEvent.change(field, { target: { value: "ビルド" } });
    fireEvent.compositionEnd(field);
    act(() => {
      fireEvent.keyDown(field, { key: "Enter" });
    });
    expect(renameField()).toBeNull();
    expect(state().tabs[1].title).toBe("ビルド");
  });
});

describe("activating and closing", () => {
  test("a_primary_press_anywhere_on_a_tab_activates_it", () => {
    render(<TabStrip />);
    fireEvent.pointerDown(screen.getByText("tab Z"), { button: 0 });
    expect(state().activeTabId).toBe("Z");
  });

  test("middle_click_closes_an_inactive_tab_and_keeps_the_active_one", () => {
    render(<TabStrip />);
    fireEvent.pointerDown(tabEl("Y"), { button: 1 });
    expect(order()).toEqual(["X", "Z"]);
    expect(state().activeTabId).toBe("X");
  });

  test("the_close_button_of_an_inactive_tab_leaves_the_following_tab_active", () => {
    render(<TabStrip />);
    const close = tabEl("Y").querySelector(".tab-close") as HTMLElement;
    // A real click starts with the press, which has already activated the tab.
    fireEvent.pointerDown(close, { button: 0 });
    fireEvent.click(close);
    expect(order()).toEqual(["X", "Z"]);
    expect(state().activeTabId).toBe("Z");
  });

  test("a_secondary_press_changes_nothing", () => {
    render(<TabStrip />);
    fireEvent.pointerDown(tabEl("Y"), { button: 2 });
    expect(order()).toEqual(["X", "Y", "Z"]);
    expect(state().activeTabId).toBe("X");
  });

  test("closing_the_only_tab_removes_it", () => {
    workspaceStore.setState({ tabs: [state().tabs[0]], activeTabId: "X" });
    render(<TabStrip />);
    fireEvent.click(tabEl("X").querySelector(".tab-close") as HTMLElement);
    expect(state().tabs).toEqual([]);
    expect(state().activeTabId).toBe("");
  });
});

describe("reordering by drag and drop", () => {
  const dataTransfer = () => ({ setData: vi.fn(), effectAllowed: "none", dropEffect: "none" });

  function dragTab(from: string, onto: string) {
    const source = tabEl(from);
    fireEvent.pointerDown(source, { button: 0 });
    fireEvent.dragStart(source, { dataTransfer: dataTransfer() });
    const overEvent = fireEvent.dragOver(tabEl(onto), { dataTransfer: dataTransfer() });
    fireEvent.drop(tabEl(onto), { dataTransfer: dataTransfer() });
    fireEvent.dragEnd(source, { dataTransfer: dataTransfer() });
    return overEvent;
  }

  test.each([
    ["the third onto the first", "Z", "X", ["Z", "X", "Y"]],
    ["the first onto the third", "X", "Z", ["Y", "Z", "X"]],
    ["the second onto the third", "Y", "Z", ["X", "Z", "Y"]],
    ["a tab onto itself", "Y", "Y", ["X", "Y", "Z"]],
  ])("%s", (_name, from, onto, expected) => {
    render(<TabStrip />);
    const over = dragTab(from, onto);
    expect(order()).toEqual(expected);
    // Dragging over a tab allows the drop (its default is cancelled).
    expect(over).toBe(false);
  });

  test("a_dragged_inactive_tab_ends_up_active_in_its_new_place", () => {
    render(<TabStrip />);
    dragTab("Z", "X");
    expect(state().activeTabId).toBe("Z");
    expect(state().tabs[0].id).toBe("Z");
  });

  test("a_drop_without_a_tab_drag_moves_nothing", () => {
    render(<TabStrip />);
    fireEvent.dragStart(tabEl("Z"), { dataTransfer: dataTransfer() });
    fireEvent.dragEnd(tabEl("Z"), { dataTransfer: dataTransfer() });
    // Something else dropped on a tab later (a file, a text) must not move the tab dragged before.
    fireEvent.drop(tabEl("X"), { dataTransfer: dataTransfer() });
    expect(order()).toEqual(["X", "Y", "Z"]);
  });
});

describe("tab icon colour", () => {
  const iconColor = (id: string) => tabEl(id).querySelector(".tab-icon rect")!.getAttribute("fill");

  test("follows_the_profile_of_the_tabs_active_pane", () => {
    workspaceStore.setState({
      tabs: [
        {
          id: "X",
          title: "tab X",
          tree: row(leaf("P", { profileId: "pwsh" }), leaf("Q", { profileId: "git" })),
          activeLeafId: "Q",
        },
      ],
      activeTabId: "X",
    });
    render(<TabStrip />);
    expect(iconColor("X")).toBe("#e8532a");
    act(() => state().setActiveLeaf("X", "P"));
    expect(iconColor("X")).toBe("#111111");
  });

  test("uses_the_first_pane_when_the_active_pane_id_names_none", () => {
    workspaceStore.setState({
      tabs: [
        { id: "X", title: "tab X", tree: leaf("P", { profileId: "git" }), activeLeafId: "gone" },
      ],
      activeTabId: "X",
    });
    render(<TabStrip />);
    expect(iconColor("X")).toBe("#e8532a");
  });

  test.each([
    ["the shell whose id is the missing profile id", "cmd", "#333333"],
    ["the first shell when no shell has that id", "gone", "#111111"],
  ])("a deleted profile turns to %s", (_name, profileId, color) => {
    profileStore.setState({
      profiles: [
        { id: "pwsh", name: "PowerShell", shellId: "pwsh" },
        { id: profileId, name: "Doomed", shellId: "gitbash" },
      ],
    });
    workspaceStore.setState({
      tabs: [{ id: "X", title: "tab X", tree: leaf("P", { profileId }), activeLeafId: "P" }],
      activeTabId: "X",
    });
    render(<TabStrip />);
    expect(iconColor("X")).toBe("#e8532a");
    act(() => profileStore.setState({ profiles: [profileStore.getState().profiles[0]] }));
    expect(iconColor("X")).toBe(color);
  });
});

describe("new tabs and panes", () => {
  const toggle = () => screen.getByTitle("Choose profile");
  const menu = () => document.querySelector(".newtab-menu");

  test("the_new_tab_button_adds_a_tab_of_the_default_profile", () => {
    render(<TabStrip />);
    fireEvent.click(screen.getByTitle("New tab"));
    const added = state().tabs[3];
    expect(added.title).toBe("PowerShell");
    expect(state().activeTabId).toBe(added.id);
  });

  test("the_menu_lists_the_profiles_in_order_then_the_manager_entry", () => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    const entries = [...menu()!.querySelectorAll("button")].map((b) => b.textContent);
    expect(entries).toEqual(["PowerShell", "Git Bash", "Manage profiles…"]);
    expect(menu()!.lastElementChild!.className).toBe("newtab-menu-manage");
    expect(menu()!.querySelectorAll(".tab-icon rect")[1].getAttribute("fill")).toBe("#e8532a");
  });

  test("many_profiles_scroll_in_a_list_inside_the_window_and_the_manager_entry_stays_below_it", () => {
    const many = Array.from({ length: 20 }, (_, i) => ({
      id: `p${i}`,
      name: `profile ${i}`,
      shellId: "pwsh",
    }));
    profileStore.setState({ profiles: many, defaultProfileId: "p0" });
    const height = window.innerHeight;
    window.innerHeight = 320;
    try {
      render(<TabStrip />);
      fireEvent.click(toggle());
      const list = menu()!.querySelector(".newtab-menu-list")!;
      expect(list.querySelectorAll("button")).toHaveLength(20);
      expect([...menu()!.children].map((child) => child.className)).toEqual([
        "newtab-menu-list",
        "newtab-menu-manage",
      ]);
      // jsdom draws the group at 0, 0: the menu starts 34 down and keeps 4 from the bottom.
      const style = (menu() as HTMLElement).style;
      expect([style.top, style.maxHeight]).toEqual(["34px", `${320 - 4 - 34}px`]);
    } finally {
      window.innerHeight = height;
    }
  });

  test("without_loaded_profiles_the_menu_holds_only_the_manager_entry", () => {
    profileStore.setState({ profiles: [], defaultProfileId: "" });
    render(<TabStrip />);
    fireEvent.click(toggle());
    expect(menu()!.textContent).toBe("Manage profiles…");
  });

  test("a_profile_entry_adds_a_tab_of_that_profile_and_closes_the_menu", () => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    fireEvent.click(screen.getByText("Git Bash"));
    const added = state().tabs[3];
    expect(added.tree.kind === "leaf" && added.tree.profileId).toBe("git");
    expect(added.title).toBe("Git Bash");
    expect(menu()).toBeNull();
  });

  test("the_menu_closes_when_the_pointer_leaves_it_or_the_toggle_is_pressed_again", () => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    fireEvent.pointerDown(menu()!.querySelector("button")!);
    expect(menu()).not.toBeNull();
    // A press on the toggle is the toggle's own: its click closes the menu, once.
    fireEvent.pointerDown(toggle());
    fireEvent.click(toggle());
    expect(menu()).toBeNull();
    fireEvent.click(toggle());
    fireEvent.pointerLeave(menu()!);
    expect(menu()).toBeNull();
  });

  test.each([
    ["a press on the page", () => fireEvent.pointerDown(document.body)],
    [
      "a press on a terminal that keeps its presses to itself",
      () => {
        const terminal = document.body.appendChild(document.createElement("div"));
        terminal.addEventListener("pointerdown", (event) => event.stopPropagation());
        fireEvent.pointerDown(terminal);
        terminal.remove();
      },
    ],
    ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
  ])("the_menu_closes_on_%s", (_, gesture) => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    gesture();
    expect(menu()).toBeNull();
  });

  test("a_press_on_another_tab_closes_the_menu_and_activates_that_tab", () => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    fireEvent.pointerDown(tabEl("Y"), { button: 0 });
    expect(menu()).toBeNull();
    expect(state().activeTabId).toBe("Y");
  });

  test("the_manager_entry_opens_the_profile_manager_which_closes_by_its_own_button", () => {
    render(<TabStrip />);
    fireEvent.click(toggle());
    fireEvent.click(screen.getByText("Manage profiles…"));
    expect(menu()).toBeNull();
    const manager = document.querySelector(".profile-manager");
    expect(manager).not.toBeNull();
    // Over the whole window: drawn outside the title bar.
    expect(manager!.closest(".titlebar")).toBeNull();
    fireEvent.click(manager!.querySelector(".modal-x")!);
    expect(document.querySelector(".profile-manager")).toBeNull();
  });

  test("the_new_pane_button_splits_the_active_pane_to_the_right", () => {
    render(<TabStrip />);
    fireEvent.click(document.querySelector(".newpane")!);
    const tab = state().tabs[0];
    expect(shape(tab.tree)).toMatch(/^row\[X1,.+\]$/);
    expect(tab.activeLeafId).not.toBe("X1");
  });
});

test("only_the_bare_title_bar_strip_tabs_area_and_filler_are_drag_regions", async () => {
  // The window buttons ask the window's state at once; let that answer land.
  await act(async () => {
    render(<TitleBar />);
  });
  const marked = [...document.querySelectorAll(`[${DRAG_REGION_ATTRIBUTE}]`)].map(
    (el) => el.className,
  );
  expect(marked).toEqual(["titlebar", "tabstrip", "tab-scroll", "drag-fill"]);
});

test("tooltips_follow_the_language", () => {
  render(<TabStrip />);
  act(() => localeStore.setState({ locale: "ja" }));
  expect(screen.getByTitle("新しいタブ")).not.toBeNull();
  expect(tabEl("X").querySelector(".tab-close")!.getAttribute("title")).toBe("タブを閉じる");
});

describe("many tabs", () => {
  const scroller = () => document.querySelector(".tab-scroll") as HTMLElement;
  const thumb = () => document.querySelector(".tab-scroll-thumb") as HTMLElement | null;

  /** Lays the strip out as a 300 px view over tabs 44 px wide, 4 apart, from 0. */
  function layOut(count: number) {
    const el = scroller();
    let scrollLeft = 0;
    Object.defineProperties(el, {
      clientWidth: { configurable: true, value: 300 },
      scrollWidth: { configurable: true, get: () => count * 48 - 4 },
      offsetLeft: { configurable: true, value: 4 },
      scrollLeft: {
        configurable: true,
        get: () => scrollLeft,
        set: (value: number) => (scrollLeft = Math.max(0, Math.min(value, count * 48 - 304))),
      },
    });
    el.querySelectorAll<HTMLElement>(".tab").forEach((tab, index) =>
      Object.defineProperties(tab, {
        offsetLeft: { configurable: true, value: index * 48 },
        offsetWidth: { configurable: true, value: 44 },
      }),
    );
    act(() => FakeResizeObserver.notify(el));
  }

  beforeEach(() => {
    workspaceStore.setState({
      tabs: Array.from({ length: 25 }, (_, i) => ({
        id: `T${i}`,
        title: `tab T${i}`,
        tree: leaf(`T${i}-1`),
        activeLeafId: `T${i}-1`,
      })),
      activeTabId: "T0",
    });
  });

  test("the_active_tab_is_scrolled_into_sight_and_the_thumb_follows", () => {
    render(<TabStrip />);
    layOut(25);
    expect(scroller().scrollLeft).toBe(0);
    expect(thumb()!.style.left).toBe("4px");
    act(() => workspaceStore.getState().setActiveTab("T24"));
    // Its right edge at the view's: 24 * 48 + 44 - 300.
    expect(scroller().scrollLeft).toBe(896);
    fireEvent.scroll(scroller());
    const width = (300 * 300) / (25 * 48 - 4);
    expect(thumb()!.style.width).toBe(`${width}px`);
    expect(thumb()!.style.left).toBe(`${4 + 300 - width}px`);
    act(() => workspaceStore.getState().setActiveTab("T3"));
    expect(scroller().scrollLeft).toBe(144);
  });

  test("an_upright_wheel_scrolls_the_tabs_sideways_and_a_line_counts_16_px", () => {
    render(<TabStrip />);
    layOut(25);
    fireEvent.wheel(scroller(), { deltaY: 120 });
    expect(scroller().scrollLeft).toBe(120);
    fireEvent.wheel(scroller(), { deltaY: -3, deltaMode: 1 });
    expect(scroller().scrollLeft).toBe(72);
    // A sideways wheel is the scrolling area's own.
    fireEvent.wheel(scroller(), { deltaX: 50, deltaY: 10 });
    expect(scroller().scrollLeft).toBe(72);
  });

  test("dragging_the_thumb_scrolls_the_tabs_and_pressing_it_moves_no_window", () => {
    render(<TabStrip />);
    layOut(25);
    const el = thumb()!;
    expect(el.hasAttribute(DRAG_REGION_ATTRIBUTE)).toBe(false);
    fireEvent.pointerDown(el, { button: 0, clientX: 10 });
    // The pointer leaves the thin thumb at once; the drag goes on.
    fireEvent.pointerMove(window, { clientX: 60 });
    const free = 300 - (300 * 300) / (25 * 48 - 4);
    expect(scroller().scrollLeft).toBeCloseTo((50 * (25 * 48 - 304)) / free);
    fireEvent.pointerUp(window);
    fireEvent.pointerMove(window, { clientX: 200 });
    expect(scroller().scrollLeft).toBeCloseTo((50 * (25 * 48 - 304)) / free);
  });

  test("without_overflow_there_is_no_thumb", () => {
    workspaceStore.setState({ tabs: workspaceStore.getState().tabs.slice(0, 3) });
    render(<TabStrip />);
    layOut(3);
    expect(thumb()).toBeNull();
  });
});

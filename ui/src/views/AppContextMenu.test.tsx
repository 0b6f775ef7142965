import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { LOCALE_STORAGE_KEY, localeStore } from "../model/i18n/localeStore";
import { uiStore } from "../model/uiStore";
import { AppContextMenu, contextMenuPlacement, openAppContextMenu } from "./AppContextMenu";

vi.mock("../host", () => import("../test/fakeHost"));

beforeEach(() => {
  localeStore.setState({ locale: "en" });
  uiStore.setState({ contextMenu: null, aboutOpen: false });
  localStorage.clear();
});

afterEach(cleanup);

test.each([
  ["near the bottom-right corner it is pulled in", [990, 670], [1000, 680], [836, 416]],
  ["with room it opens at the pointer", [100, 50], [1000, 680], [100, 50]],
  ["exactly at the limit it stays", [836, 416], [1000, 680], [836, 416]],
  ["only the crowded axis moves", [995, 10], [1000, 680], [836, 10]],
  ["a window smaller than the menu gives negative places", [50, 60], [120, 200], [-44, -64]],
])("placement: %s", (_name, [x, y], [width, height], [left, top]) => {
  expect(contextMenuPlacement({ x, y }, width, height)).toEqual({ left, top });
});

function rightClick(target: Element, x = 30, y = 40): MouseEvent {
  const event = new MouseEvent("contextmenu", {
    bubbles: true,
    cancelable: true,
    clientX: x,
    clientY: y,
  });
  target.dispatchEvent(event);
  return event;
}

test.each([
  ["a pane header", "pane-header", true],
  ["the tab strip", "tabstrip", true],
  ["a text field", "pane-config-row", true],
  ["a terminal area", "terminal-host-wrap", false],
])("a right-click on %s opens the menu: %s", (_name, className, opens) => {
  document.body.innerHTML = `<div class="${className}"><span><input /></span></div>`;
  window.addEventListener("contextmenu", openAppContextMenu);
  try {
    const event = rightClick(document.querySelector("input")!, 120, 80);
    expect(event.defaultPrevented).toBe(opens);
    expect(uiStore.getState().contextMenu).toEqual(opens ? { x: 120, y: 80 } : null);
  } finally {
    window.removeEventListener("contextmenu", openAppContextMenu);
    document.body.innerHTML = "";
  }
});

test("nothing_is_drawn_while_the_menu_is_closed", () => {
  render(<AppContextMenu />);
  expect(document.querySelector(".ctx-menu")).toBeNull();
  expect(document.querySelector(".ctx-backdrop")).toBeNull();
});

test("the_menu_lists_the_languages_by_their_own_names_then_about", () => {
  localeStore.setState({ locale: "ja" });
  uiStore.setState({ contextMenu: { x: 990, y: 670 } });
  render(<AppContextMenu />);
  const menu = document.querySelector(".ctx-menu") as HTMLElement;
  expect(menu.style.left).toBe(`${window.innerWidth - 164}px`);
  expect([...menu.children].map((el) => [el.className, el.textContent])).toEqual([
    ["ctx-menu-label", "言語"],
    ["", "English"],
    ["", "简体中文"],
    ["", "繁體中文"],
    ["ctx-menu-checked", "日本語"],
    ["", "한국어"],
    ["ctx-menu-sep", ""],
    ["", "バージョン情報"],
  ]);
});

test("choosing_a_language_switches_and_stores_it_and_closes_the_menu", () => {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  render(<AppContextMenu />);
  fireEvent.click(screen.getByText("日本語"));
  expect(localeStore.getState().locale).toBe("ja");
  expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("ja");
  expect(uiStore.getState().contextMenu).toBeNull();
});

test("the_about_entry_opens_the_about_box_and_closes_the_menu", () => {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  render(<AppContextMenu />);
  fireEvent.click(screen.getByText("About"));
  expect(uiStore.getState().aboutOpen).toBe(true);
  expect(uiStore.getState().contextMenu).toBeNull();
});

test.each([0, 1, 2])("a_press_on_the_backdrop_with_button_%i_closes_the_menu", (button) => {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  render(<AppContextMenu />);
  fireEvent.pointerDown(document.querySelector(".ctx-backdrop")!, { button });
  expect(uiStore.getState().contextMenu).toBeNull();
});

test("a_right_click_on_the_backdrop_moves_the_menu_to_the_new_pointer_position", () => {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  window.addEventListener("contextmenu", openAppContextMenu);
  try {
    render(<AppContextMenu />);
    let event!: MouseEvent;
    act(() => {
      event = rightClick(document.querySelector(".ctx-backdrop")!, 300, 200);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(uiStore.getState().contextMenu).toEqual({ x: 300, y: 200 });
    expect((document.querySelector(".ctx-menu") as HTMLElement).style.top).toBe("200px");
  } finally {
    window.removeEventListener("contextmenu", openAppContextMenu);
  }
});

test("escape_closes_the_menu", () => {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  render(<AppContextMenu />);
  fireEvent.keyDown(document.querySelector(".ctx-menu")!, { key: "Escape" });
  expect(uiStore.getState().contextMenu).toBeNull();
  expect(document.querySelector(".ctx-menu")).toBeNull();
});

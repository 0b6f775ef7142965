import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { uiStore } from "../model/uiStore";
import { getSession } from "../terminal/sessionRegistry";
import { SearchBar } from "./SearchBar";

vi.mock("../host", () => import("../test/fakeHost"));
vi.mock("../terminal/sessionRegistry", () => ({ getSession: vi.fn() }));

/** The parts of a pane's terminal that the search bar uses, recording every call in one list. */
function fakeSession(calls: unknown[][]) {
  return {
    search: {
      findNext: (...args: unknown[]) => calls.push(["findNext", ...args]),
      findPrevious: (...args: unknown[]) => calls.push(["findPrevious", ...args]),
    },
    term: {
      clearSelection: () => calls.push(["clearSelection"]),
      focus: () => calls.push(["focus"]),
    },
  };
}

let calls: unknown[][];

beforeEach(() => {
  calls = [];
  vi.mocked(getSession).mockImplementation(
    (paneId) => (paneId === "P" ? fakeSession(calls) : undefined) as never,
  );
  uiStore.setState({ searchPaneId: "P" });
});

afterEach(cleanup);

const field = () => screen.getByPlaceholderText("Search…") as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

test("the_field_takes_the_focus_when_the_bar_is_shown", () => {
  render(<SearchBar paneId="P" />);
  expect(document.activeElement).toBe(field());
});

test("typing_searches_incrementally_and_enter_steps_with_the_defaults", () => {
  render(<SearchBar paneId="P" />);
  type("a");
  type("ab");
  type("abc");
  fireEvent.keyDown(field(), { key: "Enter" });
  fireEvent.keyDown(field(), { key: "Enter", shiftKey: true });
  expect(calls).toEqual([
    ["findNext", "a", { incremental: true }],
    ["findNext", "ab", { incremental: true }],
    ["findNext", "abc", { incremental: true }],
    ["findNext", "abc"],
    ["findPrevious", "abc"],
  ]);
});

test("an_empty_field_searches_nothing_and_enter_does_nothing", () => {
  render(<SearchBar paneId="P" />);
  type("x");
  type("");
  fireEvent.keyDown(field(), { key: "Enter" });
  expect(calls).toEqual([["findNext", "x", { incremental: true }]]);
});

test.each([
  ["Enter", false],
  ["Escape", false],
  ["a", true],
])("the_default_of_key_%s_is_kept_%s", (key, kept) => {
  render(<SearchBar paneId="P" />);
  type("q");
  expect(fireEvent.keyDown(field(), { key })).toBe(kept);
});

test.each([
  ["Escape in the field", () => fireEvent.keyDown(field(), { key: "Escape" })],
  ["the close button", () => fireEvent.click(screen.getByTitle("Close (Esc)"))],
])("%s_clears_the_selection_focuses_the_terminal_and_closes", (_, closeBar) => {
  render(<SearchBar paneId="P" />);
  closeBar();
  expect(calls).toEqual([["clearSelection"], ["focus"]]);
  expect(uiStore.getState().searchPaneId).toBeNull();
});

test("the_arrow_buttons_step_backward_and_forward", () => {
  render(<SearchBar paneId="P" />);
  type("log");
  calls.length = 0;
  fireEvent.click(screen.getByTitle("Previous"));
  fireEvent.click(screen.getByTitle("Next"));
  expect(calls).toEqual([
    ["findPrevious", "log"],
    ["findNext", "log"],
  ]);
});

test("the_terminal_is_looked_up_at_every_use_so_a_restarted_pane_is_searched", () => {
  render(<SearchBar paneId="P" />);
  type("x");
  const fresh: unknown[][] = [];
  vi.mocked(getSession).mockReturnValue(fakeSession(fresh) as never);
  fireEvent.keyDown(field(), { key: "Enter" });
  expect(fresh).toEqual([["findNext", "x"]]);
});

test("a_pane_without_a_terminal_still_closes_its_bar", () => {
  render(<SearchBar paneId="gone" />);
  type("x");
  fireEvent.keyDown(field(), { key: "Enter" });
  fireEvent.keyDown(field(), { key: "Escape" });
  expect(uiStore.getState().searchPaneId).toBeNull();
});

test("a_press_inside_the_bar_does_not_reach_the_elements_around_it", () => {
  const outer = vi.fn();
  render(
    <div onPointerDown={outer}>
      <SearchBar paneId="P" />
    </div>,
  );
  fireEvent.pointerDown(field());
  expect(outer).not.toHaveBeenCalled();
});

test("enter_that_confirms_an_input_method_composition_does_not_step", () => {
  render(<SearchBar paneId="P" />);
  type("検");
  calls.length = 0;
  expect(fireEvent.keyDown(field(), { key: "Enter", isComposing: true })).toBe(true);
  expect(calls).toEqual([]);
});

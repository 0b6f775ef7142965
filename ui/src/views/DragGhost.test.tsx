import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { paneDragStore } from "./drag/paneDragStore";
import { DragGhost } from "./DragGhost";

afterEach(() => {
  act(() => paneDragStore.getState().end());
  cleanup();
});

const ghost = () => document.querySelector(".drag-ghost") as HTMLElement | null;

test("the_ghost_follows_the_pointer_14_px_right_and_below_only_while_a_drag_runs", () => {
  render(<DragGhost />);
  fireEvent.pointerMove(window, { clientX: 5, clientY: 5 });
  expect(ghost()).toBeNull();

  act(() => paneDragStore.getState().begin("P", "logs"));
  expect(ghost()!.textContent).toBe("logs");
  expect(ghost()!.style.transform).toBe("");
  fireEvent.pointerMove(window, { clientX: 40, clientY: 7 });
  expect(ghost()!.style.transform).toBe("translate(54px, 21px)");

  act(() => paneDragStore.getState().end());
  expect(ghost()).toBeNull();
});

test("a_new_drag_shows_its_ghost_where_its_style_puts_it_until_the_pointer_moves", () => {
  render(<DragGhost />);
  act(() => paneDragStore.getState().begin("P", "first"));
  fireEvent.pointerMove(window, { clientX: 300, clientY: 300 });
  act(() => paneDragStore.getState().end());
  act(() => paneDragStore.getState().begin("Q", "second"));
  expect(ghost()!.textContent).toBe("second");
  expect(ghost()!.style.transform).toBe("");
});

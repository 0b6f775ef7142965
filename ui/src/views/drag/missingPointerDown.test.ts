import { afterEach, beforeEach, expect, test } from "vitest";
import { installMissingPointerDownRepair } from "./missingPointerDown";

let tab: HTMLElement;
let downs: PointerEvent[] = [];
let remove = () => {};

beforeEach(() => {
  document.body.innerHTML = `<div class="tab"><span class="tab-title">one</span></div>`;
  tab = document.querySelector(".tab")!;
  downs = [];
  tab.addEventListener("pointerdown", (event) => downs.push(event as PointerEvent));
  remove = installMissingPointerDownRepair();
});

afterEach(() => remove());

const title = () => document.querySelector(".tab-title")!;
const mouseDown = (button = 0) =>
  title().dispatchEvent(
    new MouseEvent("mousedown", { button, buttons: 1, clientX: 40, clientY: 12, bubbles: true }),
  );

test("a_press_that_comes_without_its_pointer_down_gets_one_at_its_target_and_point", () => {
  mouseDown();
  expect(downs).toHaveLength(1);
  expect(downs[0].target).toBe(title());
  expect([downs[0].button, downs[0].clientX, downs[0].clientY]).toEqual([0, 40, 12]);
  expect(downs[0].pointerType).toBe("mouse");
});

test("a_press_with_its_own_pointer_down_gets_no_second_one", () => {
  title().dispatchEvent(new PointerEvent("pointerdown", { button: 0, bubbles: true }));
  mouseDown();
  expect(downs).toHaveLength(1);
  // The next press without one is repaired again.
  mouseDown(1);
  expect(downs.map((down) => down.button)).toEqual([0, 1]);
});

import { afterEach, beforeEach, expect, test } from "vitest";
import { installMiddleClickPasteGuard } from "./middleClickPaste";

// A terminal's own input inside its surface, and a text field of the page outside every terminal.
let terminalInput: HTMLTextAreaElement;
let field: HTMLInputElement;
let remove = () => {};

beforeEach(() => {
  document.body.innerHTML = `<div class="terminal-surface"><textarea></textarea></div><input>`;
  terminalInput = document.querySelector("textarea")!;
  field = document.querySelector("input")!;
  remove = installMiddleClickPasteGuard();
});

afterEach(() => remove());

const release = (button: number) =>
  terminalInput.dispatchEvent(new MouseEvent("mouseup", { button, bubbles: true }));

/** Sends a paste and its input to `target`; answers which of them got through. */
function paste(target: HTMLElement): string[] {
  const through: string[] = [];
  const note = (event: Event) => through.push(event.type);
  target.addEventListener("paste", note);
  target.addEventListener("beforeinput", note);
  target.dispatchEvent(new Event("paste", { bubbles: true, cancelable: true }));
  target.dispatchEvent(
    new InputEvent("beforeinput", {
      bubbles: true,
      cancelable: true,
      inputType: "insertFromPaste",
    }),
  );
  return through;
}

test("a_middle_release_brings_nothing_into_a_terminal", () => {
  release(1);
  expect(paste(terminalInput)).toEqual([]);
});

test.each([
  ["without a middle release", () => {}],
  ["after a primary release", () => release(0)],
  [
    "once a key follows the middle release",
    () => {
      release(1);
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Insert", shiftKey: true }));
    },
  ],
  [
    "once a press follows the middle release",
    () => {
      release(1);
      terminalInput.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true }));
    },
  ],
])("a_paste_reaches_the_terminal_%s", (_, before) => {
  before();
  expect(paste(terminalInput)).toEqual(["paste", "beforeinput"]);
});

test("a_field_outside_the_terminals_keeps_its_middle_click_paste", () => {
  release(1);
  expect(paste(field)).toEqual(["paste", "beforeinput"]);
});

test("typing_after_a_middle_release_still_reaches_the_terminal", () => {
  release(1);
  const typed = new InputEvent("beforeinput", {
    bubbles: true,
    cancelable: true,
    inputType: "insertText",
    data: "a",
  });
  terminalInput.dispatchEvent(typed);
  expect(typed.defaultPrevented).toBe(false);
});

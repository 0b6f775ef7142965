import { expect, test } from "vitest";
import { arrowDirections } from "./arrowDirections";

test.each([
  ["ArrowLeft", "left"],
  ["ArrowRight", "right"],
  ["ArrowUp", "up"],
  ["ArrowDown", "down"],
])("arrow_key_%s_points_%s", (code, direction) => {
  expect(arrowDirections(code)).toBe(direction);
});

// Key values ("Left"), other keys, and names that a plain object would answer from its prototype.
test.each(["Left", "arrowleft", "KeyA", "Numpad4", "", "toString", "constructor", "__proto__"])(
  "key_%j_has_no_direction",
  (code) => {
    expect(arrowDirections(code)).toBeNull();
  },
);

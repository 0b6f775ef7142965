import { beforeEach, expect, test } from "vitest";
import { dropTargetFrom } from "./dropTarget";

// A pane's overlay with its four zones, as the drop overlay draws them, plus a few odd elements.
beforeEach(() => {
  document.body.innerHTML = `
    <div class="drop-overlay">
      <div class="drop-zone dz-top" data-leaf="Q" data-edge="top"><span id="inside-top"></span></div>
      <div class="drop-zone dz-left" id="q-left" data-leaf="Q" data-edge="left"></div>
      <div class="drop-zone" id="no-edge" data-leaf="Q"></div>
      <div class="drop-zone" id="no-leaf" data-edge="left"></div>
      <div class="drop-zone" id="odd-edge" data-leaf="Q" data-edge="middle"></div>
      <div class="drop-zone" id="p-right" data-leaf="P" data-edge="right">
        <svg id="icon"><circle id="dot"></circle></svg>
      </div>
    </div>
    <div class="pane" id="middle"></div>`;
});

const byId = (id: string) => document.getElementById(id);

test.each([
  ["a zone itself", "q-left", { leafId: "Q", edge: "left" }],
  ["an element inside a zone", "inside-top", { leafId: "Q", edge: "top" }],
  ["an element outside every zone", "middle", null],
  ["a zone of the dragged pane", "p-right", null],
  ["a drawing inside a zone", "dot", null],
  ["a zone without its edge", "no-edge", null],
  ["a zone without its pane", "no-leaf", null],
  ["a zone with an edge that is none of the four", "odd-edge", null],
])("the_target_of_%s", (_, id, expected) => {
  expect(dropTargetFrom(byId(id), "P")).toEqual(expected);
});

test("nothing_under_the_pointer_gives_no_target", () => {
  expect(dropTargetFrom(null, "P")).toBeNull();
});

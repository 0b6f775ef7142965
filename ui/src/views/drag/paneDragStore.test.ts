import { beforeEach, expect, test, vi } from "vitest";
import { paneDragStore } from "./paneDragStore";

beforeEach(() => paneDragStore.getState().end());

test("begin_sets_source_and_title_and_clears_the_target", () => {
  paneDragStore.getState().begin("P", "first");
  paneDragStore.getState().hover({ leafId: "Q", edge: "left" });
  paneDragStore.getState().begin("R", "third");
  const { sourceLeafId, sourceTitle, over } = paneDragStore.getState();
  expect([sourceLeafId, sourceTitle, over]).toEqual(["R", "third", null]);
});

test.each([
  ["the same zone, as a new object", { leafId: "Q", edge: "left" }, { leafId: "Q", edge: "left" }],
  ["nothing after nothing", null, null],
] as const)("hovering_%s_notifies_nobody", (_, first, again) => {
  paneDragStore.getState().begin("P", "first");
  paneDragStore.getState().hover(first);
  const before = paneDragStore.getState();
  const listener = vi.fn();
  const unsubscribe = paneDragStore.subscribe(listener);
  paneDragStore.getState().hover(again === null ? null : { ...again });
  unsubscribe();
  expect(listener).not.toHaveBeenCalled();
  expect(paneDragStore.getState()).toBe(before);
});

test.each([
  ["another edge of the same pane", { leafId: "Q", edge: "right" }],
  ["the same edge of another pane", { leafId: "R", edge: "left" }],
  ["no zone at all", null],
] as const)("hovering_%s_replaces_the_target", (_, next) => {
  paneDragStore.getState().begin("P", "first");
  paneDragStore.getState().hover({ leafId: "Q", edge: "left" });
  const listener = vi.fn();
  const unsubscribe = paneDragStore.subscribe(listener);
  paneDragStore.getState().hover(next);
  unsubscribe();
  expect(listener).toHaveBeenCalledTimes(1);
  expect(paneDragStore.getState().over).toEqual(next);
});

test("end_puts_every_field_back_to_idle", () => {
  paneDragStore.getState().begin("P", "first");
  paneDragStore.getState().hover({ leafId: "Q", edge: "top" });
  paneDragStore.getState().end();
  const { sourceLeafId, sourceTitle, over } = paneDragStore.getState();
  expect([sourceLeafId, sourceTitle, over]).toEqual([null, "", null]);
});

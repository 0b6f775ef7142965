import { revealScroll, scrollForThumbDrag, thumbGeometry } from "./tabScroll";

test.each([
  // scrollLeft, view width, item left, item width → scrollLeft
  ["an_item_in_sight_stays_put", 100, 400, 200, 44, 100],
  ["an_item_left_of_the_view_comes_to_its_left_edge", 300, 400, 96, 44, 96],
  ["an_item_right_of_the_view_comes_to_its_right_edge", 0, 400, 960, 44, 604],
  ["an_item_cut_by_the_right_edge_comes_in_whole", 0, 400, 380, 44, 24],
  ["the_first_item_scrolls_back_to_the_start", 500, 400, 0, 44, 0],
])("reveal: %s", (_, scrollLeft, view, left, width, expected) => {
  expect(revealScroll(scrollLeft, view, left, width)).toBe(expected);
});

test.each([
  ["nothing_overflows", 0, 500, 500, null],
  ["less_than_a_pixel_overflows", 0, 500, 500.5, null],
  ["a_quarter_shown_at_the_start", 0, 300, 1200, { left: 0, width: 75 }],
  ["a_quarter_shown_at_the_end", 900, 300, 1200, { left: 225, width: 75 }],
  ["halfway", 450, 300, 1200, { left: 112.5, width: 75 }],
  ["very_many_tabs_keep_the_smallest_thumb", 0, 300, 30000, { left: 0, width: 24 }],
])("thumb: %s", (_, scrollLeft, view, scrollWidth, expected) => {
  expect(thumbGeometry(scrollLeft, view, scrollWidth)).toEqual(expected);
});

test.each([
  ["dragging_the_thumb_over_its_free_track_scrolls_the_whole_hidden_width", 0, 225, 900],
  ["a_drag_of_a_third_of_the_free_track_scrolls_a_third", 0, 75, 300],
  ["a_drag_past_the_end_stops_at_the_end", 600, 500, 900],
  ["a_drag_past_the_start_stops_at_the_start", 300, -500, 0],
])("thumb drag: %s", (_, start, dx, expected) => {
  expect(scrollForThumbDrag(start, dx, 300, 1200)).toBe(expected);
});

test("a_thumb_drag_without_overflow_scrolls_nothing", () => {
  expect(scrollForThumbDrag(0, 50, 500, 500)).toBe(0);
});

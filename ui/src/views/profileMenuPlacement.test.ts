import { placeProfileMenu } from "./profileMenuPlacement";

test.each([
  // name, new-tab group, menu width, window, expected placement
  [
    "hangs_34_below_the_group_at_its_left_edge_with_the_room_down_to_the_window_s_bottom",
    { left: 300, top: 9 },
    180,
    { width: 1000, height: 680 },
    { left: 300, top: 43, maxHeight: 633 },
  ],
  [
    "in_the_smallest_window_keeps_to_its_height",
    { left: 120, top: 9 },
    180,
    { width: 480, height: 320 },
    { left: 120, top: 43, maxHeight: 273 },
  ],
  [
    "a_group_near_the_right_edge_moves_the_menu_in",
    { left: 400, top: 9 },
    180,
    { width: 480, height: 320 },
    { left: 296, top: 43, maxHeight: 273 },
  ],
  [
    "a_menu_wider_than_the_window_starts_at_its_left_margin",
    { left: 100, top: 9 },
    600,
    { width: 480, height: 320 },
    { left: 4, top: 43, maxHeight: 273 },
  ],
  [
    "a_window_too_short_for_any_room_gives_none_rather_than_a_negative_height",
    { left: 100, top: 9 },
    180,
    { width: 480, height: 40 },
    { left: 100, top: 43, maxHeight: 0 },
  ],
])("%s", (_, group, width, viewport, expected) => {
  expect(placeProfileMenu(group, width, viewport)).toEqual(expected);
});

import { placePaneSettings } from "./paneSettingsPlacement";

// The workspace starts below the 40 px title bar.
const WINDOW = { width: 1000, height: 680, top: 40 };
const header = (left: number, top: number, width: number) => ({
  left,
  top,
  bottom: top + 24,
  width,
});

test.each([
  // name, header, popover height, window, expected placement
  [
    "hangs_below_the_header_inset_6_from_the_pane_sides",
    header(0, 40, 500),
    330,
    WINDOW,
    { left: 6, top: 64, width: 488, maxHeight: 672 },
  ],
  [
    "flips_above_the_header_of_a_low_pane_whose_bottom_would_pass_the_window",
    // A pane at 25 % height at the bottom of a 680 px window: below it would end at 691 + px.
    header(500, 520, 500),
    330,
    WINDOW,
    { left: 506, top: 190, width: 488, maxHeight: 672 },
  ],
  [
    "stands_against_the_bottom_edge_when_it_fits_neither_below_nor_above",
    header(0, 150, 500),
    400,
    { width: 1000, height: 480, top: 40 },
    { left: 6, top: 76, width: 488, maxHeight: 400 },
  ],
  [
    "in_the_smallest_window_hangs_from_the_pane_s_top_below_the_title_bar_and_scrolls",
    header(0, 40, 480),
    400,
    { width: 480, height: 320, top: 40 },
    { left: 6, top: 40, width: 468, maxHeight: 276 },
  ],
  [
    "a_low_pane_in_a_short_window_never_flips_over_the_title_bar",
    // Above the header there are 230 px below the title bar; the popover needs 260.
    header(0, 270, 480),
    260,
    { width: 480, height: 440, top: 40 },
    { left: 6, top: 176, width: 468, maxHeight: 260 },
  ],
  [
    "a_popover_taller_than_the_workspace_starts_at_its_top_and_scrolls",
    header(200, 200, 300),
    700,
    WINDOW,
    { left: 206, top: 40, width: 288, maxHeight: 636 },
  ],
  [
    "a_narrow_pane_gets_the_smallest_usable_width_kept_inside_the_window",
    header(900, 40, 100),
    330,
    WINDOW,
    { left: 716, top: 64, width: 280, maxHeight: 672 },
  ],
  [
    "a_window_narrower_than_that_width_gets_its_own_width_less_the_margins",
    header(0, 40, 200),
    200,
    { width: 250, height: 680, top: 40 },
    { left: 4, top: 64, width: 242, maxHeight: 672 },
  ],
])("%s", (_, box, height, viewport, expected) => {
  const placed = placePaneSettings(box, height, viewport);
  expect(placed).toEqual(expected);
  const bottom = placed.top + Math.min(height, placed.maxHeight);
  expect(placed.top).toBeGreaterThanOrEqual(viewport.top);
  expect(bottom).toBeLessThanOrEqual(viewport.height - 4);
  expect(placed.left + placed.width).toBeLessThanOrEqual(viewport.width - 4);
});

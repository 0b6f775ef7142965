// Where the pane settings stand in the window: hanging from the pane's header, inset from the pane's
// sides, and always wholly inside the window, however small or low the pane is.

/** The popover keeps this far from the window's edges. */
export const WINDOW_MARGIN_PX = 4;
/** Inset from the pane's left and right edges. */
export const PANE_INSET_PX = 6;
/** Narrow panes get a popover wider than themselves: its fields stay usable. */
export const MIN_WIDTH_PX = 280;

export interface HeaderBox {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface Placement {
  left: number;
  top: number;
  width: number;
  /** Taller content scrolls inside the popover. */
  maxHeight: number;
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/**
 * Below the header when the popover fits there; else above it (flipped) when it fits there; else
 * against the window's bottom edge. `height` is the popover's natural height.
 */
export function placePaneSettings(
  header: HeaderBox,
  height: number,
  viewport: Viewport,
): Placement {
  const width = Math.min(
    Math.max(header.width - 2 * PANE_INSET_PX, MIN_WIDTH_PX),
    viewport.width - 2 * WINDOW_MARGIN_PX,
  );
  const left = clamp(
    header.left + PANE_INSET_PX,
    WINDOW_MARGIN_PX,
    viewport.width - WINDOW_MARGIN_PX - width,
  );
  const maxHeight = viewport.height - 2 * WINDOW_MARGIN_PX;
  const shown = Math.min(height, maxHeight);
  const lowest = viewport.height - WINDOW_MARGIN_PX - shown;
  let top: number;
  if (header.bottom <= lowest) top = header.bottom;
  else if (header.top - shown >= WINDOW_MARGIN_PX) top = header.top - shown;
  else top = lowest;
  return { left, top: Math.max(WINDOW_MARGIN_PX, top), width, maxHeight };
}

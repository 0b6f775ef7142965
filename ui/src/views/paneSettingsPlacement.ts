// Where the pane settings stand in the window: hanging from the pane's header, inset from the pane's
// sides, and always wholly inside the window below the title bar, however small or low the pane is.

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
  /** The top of the workspace: the popover never covers the title bar above it. */
  top: number;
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
 * Below the header when the popover fits there; else above it (flipped) when it fits there below the
 * title bar; else as low as it fits whole, but never over the title bar: from there down to the
 * window's bottom edge it scrolls what does not fit.
 * `height` is the popover's natural height.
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
  const bottomEdge = viewport.height - WINDOW_MARGIN_PX;
  const maxHeight = viewport.height - 2 * WINDOW_MARGIN_PX;
  if (header.bottom + Math.min(height, maxHeight) <= bottomEdge)
    return { left, top: header.bottom, width, maxHeight };
  if (header.top - height >= viewport.top)
    return { left, top: header.top - height, width, maxHeight };
  const top = Math.max(viewport.top, bottomEdge - height);
  return { left, top, width, maxHeight: bottomEdge - top };
}

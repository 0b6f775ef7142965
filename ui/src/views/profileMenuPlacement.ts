// Where the profile menu stands: hanging below the new-tab group at its left edge, and always inside
// the window, so that its last entry (the only way into the profile manager) can be reached however
// many profiles there are and however small the window is.

/** The menu hangs this far below the top of the new-tab group. */
export const MENU_OFFSET_PX = 34;
/** The menu keeps this far from the window's edges. */
export const MENU_MARGIN_PX = 4;

export interface MenuPlacement {
  left: number;
  top: number;
  /** The profile list scrolls inside this height; the manager entry stays below it. */
  maxHeight: number;
}

/** `width` is the menu's own width; a group near the right edge moves the menu in to the left. */
export function placeProfileMenu(
  group: { left: number; top: number },
  width: number,
  viewport: { width: number; height: number },
): MenuPlacement {
  const rightmost = viewport.width - MENU_MARGIN_PX - width;
  const left = Math.max(MENU_MARGIN_PX, Math.min(group.left, rightmost));
  const top = group.top + MENU_OFFSET_PX;
  return { left, top, maxHeight: Math.max(0, viewport.height - MENU_MARGIN_PX - top) };
}

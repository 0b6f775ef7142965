// The arithmetic of the tab strip's horizontal scrolling: keeping a tab in sight, and the thumb of its
// scroll bar (where it stands, and how far a drag of it scrolls).

/** The thumb never gets shorter than this, so it stays easy to grab among many tabs. */
export const MIN_THUMB_PX = 24;

/** The scroll position that shows the whole item, moving as little as possible. */
export function revealScroll(
  scrollLeft: number,
  viewWidth: number,
  itemLeft: number,
  itemWidth: number,
): number {
  if (itemLeft < scrollLeft) return itemLeft;
  if (itemLeft + itemWidth > scrollLeft + viewWidth) return itemLeft + itemWidth - viewWidth;
  return scrollLeft;
}

export interface Thumb {
  left: number;
  width: number;
}

/** The thumb on a track as wide as the view; null when everything fits and nothing scrolls. */
export function thumbGeometry(
  scrollLeft: number,
  viewWidth: number,
  scrollWidth: number,
): Thumb | null {
  const hidden = scrollWidth - viewWidth;
  if (hidden < 1 || viewWidth <= 0) return null;
  const width = Math.min(viewWidth, Math.max(MIN_THUMB_PX, (viewWidth * viewWidth) / scrollWidth));
  const left = ((viewWidth - width) * Math.min(Math.max(scrollLeft, 0), hidden)) / hidden;
  return { left, width };
}

/** The scroll position after the thumb, grabbed at `startScroll`, has been dragged `dx` pixels. */
export function scrollForThumbDrag(
  startScroll: number,
  dx: number,
  viewWidth: number,
  scrollWidth: number,
): number {
  const hidden = scrollWidth - viewWidth;
  const thumb = thumbGeometry(startScroll, viewWidth, scrollWidth);
  if (!thumb || thumb.width >= viewWidth) return startScroll;
  const next = startScroll + (dx * hidden) / (viewWidth - thumb.width);
  return Math.min(Math.max(next, 0), hidden);
}

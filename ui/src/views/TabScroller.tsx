// The tabs' own scrolling area. Tabs shrink to their smallest first; beyond that the area scrolls, by the
// mouse wheel or by dragging the thin thumb above the tabs, and the active tab is always scrolled into
// sight. The area's bare surface still moves the window; only the thumb scrolls by dragging, so a drag
// never has two meanings.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent,
  type ReactNode,
  type WheelEvent,
} from "react";
import { dragRegion } from "./dragRegion";
import { revealScroll, scrollForThumbDrag, thumbGeometry, type Thumb } from "./tabScroll";

/** A wheel that counts in lines scrolls this many pixels a line. */
const LINE_PX = 16;

export interface TabScrollerProps {
  activeTabId: string;
  tabCount: number;
  children: ReactNode;
}

const sameThumb = (a: Thumb | null, b: Thumb | null) =>
  a === b || (a !== null && b !== null && a.left === b.left && a.width === b.width);

export function TabScroller({ activeTabId, tabCount, children }: TabScrollerProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [thumb, setThumb] = useState<Thumb | null>(null);

  const measure = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const geometry = thumbGeometry(el.scrollLeft, el.clientWidth, el.scrollWidth);
    // Placed in the strip, over the scrolling area's top band.
    const next = geometry && { left: el.offsetLeft + geometry.left, width: geometry.width };
    setThumb((previous) => (sameThumb(previous, next) ? previous : next));
  }, []);

  const revealActive = useCallback(() => {
    const el = scroller.current;
    const tab = el?.querySelector<HTMLElement>(".tab.active");
    if (el && tab)
      el.scrollLeft = revealScroll(el.scrollLeft, el.clientWidth, tab.offsetLeft, tab.offsetWidth);
    measure();
  }, [measure]);

  useLayoutEffect(revealActive, [activeTabId, tabCount, revealActive]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return undefined;
    // The window or the strip changed size: tabs shrank or grew, the active one may be out of sight.
    const observer = new ResizeObserver(revealActive);
    observer.observe(el);
    return () => observer.disconnect();
  }, [revealActive]);

  const onWheel = (event: WheelEvent) => {
    const el = scroller.current;
    // Sideways wheels scroll the area by themselves; an upright wheel scrolls it sideways.
    if (!el || event.deltaX !== 0 || event.deltaY === 0) return;
    el.scrollLeft += event.deltaMode === 1 ? event.deltaY * LINE_PX : event.deltaY;
  };

  // Followed on the window, like every drag here, so that the pointer may leave the thin thumb.
  const onThumbDown = (event: PointerEvent<HTMLDivElement>) => {
    const el = scroller.current;
    if (event.button !== 0 || !el) return;
    const from = { x: event.clientX, scroll: el.scrollLeft };
    const onMove = (move: globalThis.PointerEvent) => {
      const dx = move.clientX - from.x;
      el.scrollLeft = scrollForThumbDrag(from.scroll, dx, el.clientWidth, el.scrollWidth);
    };
    const onUp = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onUp);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onUp);
  };

  return (
    <>
      <div
        className="tab-scroll"
        ref={scroller}
        {...dragRegion}
        onScroll={measure}
        onWheel={onWheel}
      >
        {children}
      </div>
      {thumb && (
        <div
          className="tab-scroll-thumb"
          style={{ left: thumb.left, width: thumb.width }}
          onPointerDown={onThumbDown}
        />
      )}
    </>
  );
}

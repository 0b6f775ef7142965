// Keeps the pane settings placed on their pane while the layout or the window changes size.
import { useLayoutEffect, useState, type RefObject } from "react";
import { placePaneSettings, type Placement } from "./paneSettingsPlacement";

const samePlacement = (a: Placement | null, b: Placement | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.left === b.left &&
    a.top === b.top &&
    a.width === b.width &&
    a.maxHeight === b.maxHeight);

/**
 * The placement of `floating` below `anchor` (a pane header), measured again whenever the pane, the
 * popover or the window changes size; null while the pane's tab is hidden.
 */
export function useAnchoredPlacement(
  anchor: RefObject<HTMLElement | null>,
  floating: RefObject<HTMLElement | null>,
): Placement | null {
  const [placement, setPlacement] = useState<Placement | null>(null);
  useLayoutEffect(() => {
    const header = anchor.current;
    const popover = floating.current;
    if (!header || !popover) return undefined;
    const measure = () => {
      const next = header.closest(".pane-wrap.hidden")
        ? null
        : placePaneSettings(header.getBoundingClientRect(), popover.scrollHeight, {
            width: window.innerWidth,
            height: window.innerHeight,
            top: document.querySelector(".workspace")?.getBoundingClientRect().top ?? 0,
          });
      setPlacement((previous) => (samePlacement(previous, next) ? previous : next));
    };
    measure();
    // A separator drag, a split or a closed pane resizes the pane; edits resize the popover.
    const observer = new ResizeObserver(measure);
    observer.observe(header.closest(".pane") ?? header);
    observer.observe(popover);
    window.addEventListener("resize", measure);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [anchor, floating]);
  return placement;
}

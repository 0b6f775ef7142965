// The dragged pane's title following the pointer. It is moved by setting its translation directly in
// the pointer listener, so a drag redraws nothing while the pointer moves.
import { useEffect, useRef } from "react";
import { usePaneDragStore } from "./drag/paneDragStore";

/** The ghost sits this far right of and below the pointer. */
export const GHOST_OFFSET_PX = 14;

export function DragGhost() {
  const dragging = usePaneDragStore((s) => s.sourceLeafId !== null);
  const title = usePaneDragStore((s) => s.sourceTitle);
  const ghost = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!dragging) return;
    const follow = (event: PointerEvent) => {
      const x = event.clientX + GHOST_OFFSET_PX;
      const y = event.clientY + GHOST_OFFSET_PX;
      if (ghost.current) ghost.current.style.transform = `translate(${x}px, ${y}px)`;
    };
    window.addEventListener("pointermove", follow);
    return () => window.removeEventListener("pointermove", follow);
  }, [dragging]);

  if (!dragging) return null;
  return (
    <div ref={ghost} className="drag-ghost">
      {title}
    </div>
  );
}

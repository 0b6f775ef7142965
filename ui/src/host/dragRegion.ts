// The drag region: a primary press directly on a marked element (not on anything inside it) moves
// the window; a double press there maximises or restores it.
import { perform } from "./bridge";

export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

function onPress(event: MouseEvent): void {
  if (event.button !== 0) return;
  const target = event.target;
  if (!(target instanceof Element) || !target.hasAttribute(DRAG_REGION_ATTRIBUTE)) return;
  // `detail` counts the presses of a multi-click: every second one is the double press.
  const operation =
    event.detail > 0 && event.detail % 2 === 0
      ? "window.drag_region_maximize"
      : "window.start_dragging";
  event.preventDefault();
  perform(operation, {}).catch(() => {});
}

type DragRegionDocument = Document & { __paneloomDragRegion?: () => void };

/**
 * Listens on the whole document (in the capture phase, so no component can swallow the press).
 * Installing again replaces the earlier listener, so a document never moves the window twice.
 */
export function installDragRegion(target: Document): () => void {
  const doc = target as DragRegionDocument;
  doc.__paneloomDragRegion?.();
  doc.addEventListener("mousedown", onPress, true);
  const remove = () => {
    doc.removeEventListener("mousedown", onPress, true);
    if (doc.__paneloomDragRegion === remove) delete doc.__paneloomDragRegion;
  };
  doc.__paneloomDragRegion = remove;
  return remove;
}

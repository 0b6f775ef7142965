// Which drop zone lies under the pointer during a pane drag. Drop zones carry their pane id and
// edge as `data-leaf` / `data-edge`, so resolving a target needs nothing but the element hit.
import type { Edge } from "../../model/paneTree";
import type { DropTarget } from "./paneDragStore";

export const DROP_ZONE_CLASS = "drop-zone";

const EDGES: readonly string[] = ["top", "bottom", "left", "right"] satisfies Edge[];

function isEdge(value: string): value is Edge {
  return EDGES.includes(value);
}

/**
 * The drop target of the topmost element under the pointer: the nearest drop zone at or above it,
 * unless that zone belongs to the dragged pane. Only HTML elements count, so a drawing (an icon)
 * on top gives no target.
 */
export function dropTargetFrom(hit: Element | null, sourceLeafId: string): DropTarget | null {
  if (!(hit instanceof HTMLElement)) return null;
  const zone = hit.closest(`.${DROP_ZONE_CLASS}`);
  if (zone === null) return null;
  const leafId = zone.getAttribute("data-leaf");
  const edge = zone.getAttribute("data-edge");
  if (leafId === null || edge === null || leafId === sourceLeafId || !isEdge(edge)) return null;
  return { leafId, edge };
}

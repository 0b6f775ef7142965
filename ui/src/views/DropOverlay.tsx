// The four drop zones over a pane while another pane is dragged. Each zone names its pane and edge
// in data attributes, which is all the drag needs to find its target under the pointer.
import type { Edge } from "../model/paneTree";
import { DROP_ZONE_CLASS } from "./drag/dropTarget";
import { usePaneDragStore } from "./drag/paneDragStore";

const ZONE_EDGES: readonly Edge[] = ["top", "bottom", "left", "right"];

export function DropOverlay({ leafId }: { leafId: string }) {
  const activeEdge = usePaneDragStore((s) => (s.over?.leafId === leafId ? s.over.edge : null));
  return (
    <div className="drop-overlay">
      {ZONE_EDGES.map((edge) => (
        <div
          key={edge}
          className={`${DROP_ZONE_CLASS} dz-${edge}${edge === activeEdge ? " active" : ""}`}
          data-leaf={leafId}
          data-edge={edge}
        />
      ))}
    </div>
  );
}

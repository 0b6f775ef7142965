// The pane being dragged by its header and the drop target under the pointer. Pointer moves arrive
// many times a second, so `hover` leaves the state untouched while the target stays the same.
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import type { Edge } from "../../model/paneTree";

/** A pane and the edge of it that a dragged pane would be dropped onto. */
export interface DropTarget {
  leafId: string;
  edge: Edge;
}

export interface PaneDragState {
  sourceLeafId: string | null;
  sourceTitle: string;
  over: DropTarget | null;
  begin(leafId: string, title: string): void;
  hover(target: DropTarget | null): void;
  end(): void;
}

function sameTarget(a: DropTarget | null, b: DropTarget | null): boolean {
  if (a === null || b === null) return a === b;
  return a.leafId === b.leafId && a.edge === b.edge;
}

export const paneDragStore = createStore<PaneDragState>()((set, get) => ({
  sourceLeafId: null,
  sourceTitle: "",
  over: null,
  begin: (leafId, title) => set({ sourceLeafId: leafId, sourceTitle: title, over: null }),
  hover: (target) => {
    if (sameTarget(get().over, target)) return;
    set({ over: target });
  },
  end: () => set({ sourceLeafId: null, sourceTitle: "", over: null }),
}));

export const usePaneDragStore = <T>(selector: (s: PaneDragState) => T) =>
  useStore(paneDragStore, selector);

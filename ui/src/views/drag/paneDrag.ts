// Moving a pane by its header with the pointer: a press arms the drag, a move of 4 px or more starts
// it, and the release drops the pane onto the drop zone under the pointer (within its own tab).
import { workspaceStore } from "../../model/workspaceStore";
import { dropTargetFrom } from "./dropTarget";
import { paneDragStore } from "./paneDragStore";

export const DRAG_THRESHOLD_PX = 4;

/** On the body during a drag: terminals stop taking the pointer, so drop zones are what it hits. */
export const DRAGGING_BODY_CLASS = "pane-dragging";

/** A press becomes a drag once the pointer is this far (straight line) from the press point. */
export function reachesDragThreshold(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_THRESHOLD_PX;
}

// Only one drag exists at a time; a press that never saw its release is dropped by the next press.
let abandonPress: (() => void) | null = null;

/**
 * Arms a drag of the pane from a primary-button press on its header at the client point
 * (pressX, pressY). `title` is the header's title at the press; the ghost shows it.
 */
export function pressPaneHeader(leafId: string, title: string, pressX: number, pressY: number) {
  abandonPress?.();
  const view = window;
  const body = document.body;
  let dragging = false;

  const onMove = (event: PointerEvent) => {
    if (!dragging) {
      if (!reachesDragThreshold(event.clientX - pressX, event.clientY - pressY)) return;
      dragging = true;
      paneDragStore.getState().begin(leafId, title);
      body.classList.add(DRAGGING_BODY_CLASS);
    }
    const hit = document.elementFromPoint(event.clientX, event.clientY);
    const target = dropTargetFrom(hit, leafId);
    // A drop that would leave a pane too small is not offered.
    const allowed =
      target !== null && workspaceStore.getState().canMoveLeaf(leafId, target.leafId, target.edge);
    paneDragStore.getState().hover(allowed ? target : null);
  };

  const finish = (drop: boolean) => {
    view.removeEventListener("pointermove", onMove);
    view.removeEventListener("pointerup", onRelease);
    view.removeEventListener("pointercancel", onCancel);
    body.classList.remove(DRAGGING_BODY_CLASS);
    abandonPress = null;
    const { sourceLeafId, over } = paneDragStore.getState();
    if (drop && dragging && sourceLeafId !== null && over !== null) {
      workspaceStore.getState().moveLeaf(sourceLeafId, over.leafId, over.edge);
    }
    paneDragStore.getState().end();
  };
  const onRelease = () => finish(true);
  // A pointer the system takes away (no release will come) ends the drag without moving anything.
  const onCancel = () => finish(false);

  view.addEventListener("pointermove", onMove);
  view.addEventListener("pointerup", onRelease);
  view.addEventListener("pointercancel", onCancel);
  abandonPress = onCancel;
}

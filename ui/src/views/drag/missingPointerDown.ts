// After the web view's own drag and drop (a tab dragged to a new place), it still believes the
// primary button is held: the next press arrives as a pointer move with a mouse-down but no pointer
// down, and everything that acts on a press (activating a tab, pressing a pane header, closing a menu
// by a press outside it) would miss it. Such a press gets the pointer down it lacks.

/** The pointer down of a mouse press that came without one, for the same target and point. */
function pointerDownFor(event: MouseEvent): PointerEvent {
  return new PointerEvent("pointerdown", {
    bubbles: true,
    cancelable: true,
    composed: true,
    pointerId: 1,
    pointerType: "mouse",
    isPrimary: true,
    button: event.button,
    buttons: event.buttons,
    clientX: event.clientX,
    clientY: event.clientY,
    screenX: event.screenX,
    screenY: event.screenY,
    ctrlKey: event.ctrlKey,
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    detail: event.detail,
  });
}

/** Installs the repair on the window; answers the way to remove it. */
export function installMissingPointerDownRepair(target: Window = window): () => void {
  // A press's pointer down comes before its mouse down, in the same task.
  let pointerDownSeen = false;
  const onPointerDown = () => {
    pointerDownSeen = true;
  };
  const onMouseDown = (event: MouseEvent) => {
    if (!pointerDownSeen && event.target instanceof Element) {
      event.target.dispatchEvent(pointerDownFor(event));
    }
    pointerDownSeen = false;
  };
  target.addEventListener("pointerdown", onPointerDown, true);
  target.addEventListener("mousedown", onMouseDown, true);
  return () => {
    target.removeEventListener("pointerdown", onPointerDown, true);
    target.removeEventListener("mousedown", onMouseDown, true);
  };
}

// What every menu, popover and dialog shares: Escape closes it without reaching the terminal or field
// behind it, and once it has gone the keys go back to the active pane.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { returnFocusSoon } from "../keyboard/paneFocus";
import { uiStore } from "../model/uiStore";

/** The latest callback, for listeners installed once. */
function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

/**
 * The web view also sends a key press for Escape; a terminal that saw no key-down takes it for typed
 * input. Until the key comes up, its key presses go nowhere.
 */
function swallowKeyPresses(key: string): void {
  const swallow = (event: KeyboardEvent) => {
    if (event.key !== key) return;
    event.preventDefault();
    event.stopPropagation();
  };
  const done = () => {
    window.removeEventListener("keypress", swallow, true);
    window.removeEventListener("keyup", done, true);
  };
  window.addEventListener("keypress", swallow, true);
  window.addEventListener("keyup", done, true);
}

/**
 * What every overlay does: while it is shown it is counted as open, so the workspace's shortcuts and
 * terminals leave the keys to it, and Escape closes it; when it goes, the active pane takes the keys
 * again.
 */
export function useOverlay(onClose: () => void): void {
  // Counted from the commit that draws it, before any key can reach it.
  useLayoutEffect(() => {
    uiStore.getState().overlayOpened();
    return () => uiStore.getState().overlayClosed();
  }, []);
  useCloseOnEscape(onClose);
}

function useCloseOnEscape(onClose: () => void): void {
  const close = useLatest(onClose);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing) return;
      event.preventDefault();
      event.stopPropagation();
      swallowKeyPresses(event.key);
      close.current();
    };
    // In the capture phase of the window, before the focused element sees the key.
    window.addEventListener("keydown", onKeyDown, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      returnFocusSoon();
    };
  }, [close]);
}

/**
 * A pointer press outside every one of `inside` closes the overlay; the press itself goes on to what it
 * lands on.
 */
export function useCloseOnOutsidePress(
  inside: readonly RefObject<HTMLElement | null>[],
  onClose: () => void,
): void {
  const close = useLatest(onClose);
  const within = useLatest(inside);
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target;
      if (target instanceof Node && within.current.some((ref) => ref.current?.contains(target)))
        return;
      close.current();
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [close, within]);
}

/** A dialog takes the keyboard focus when it opens, so typed keys no longer reach the shell behind it. */
export function useTakeFocus(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => ref.current?.focus(), [ref]);
}

// A middle-button release over the page makes the web view paste (the primary selection, the
// clipboard's text) into the focused field. Into a terminal that would type it into the shell, links
// included, and a pasted line break would run it. A terminal pastes by the right-click and the paste
// shortcut only; what a middle release brings is dropped before the emulator sees it. The release
// itself still reaches the emulator, so programs that follow the mouse get their middle clicks.

const TERMINAL = ".terminal-surface";

/** Installs the guard on the window; answers the way to remove it. */
export function installMiddleClickPasteGuard(target: Window = window): () => void {
  // From a middle release until the user's next press or key: a paste it brings may come in a
  // later task, and a paste of the user's own (Shift+Insert, say) comes after a key.
  let afterMiddleRelease = false;
  const onRelease = (event: MouseEvent) => {
    if (event.button === 1) afterMiddleRelease = true;
  };
  const onNextInput = () => {
    afterMiddleRelease = false;
  };
  const dropPaste = (event: Event) => {
    if (!afterMiddleRelease || !(event.target instanceof Element)) return;
    if (!event.target.closest(TERMINAL)) return;
    if (event instanceof InputEvent && event.inputType !== "insertFromPaste") return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  const listeners: [string, (event: never) => void][] = [
    ["mouseup", onRelease],
    ["mousedown", onNextInput],
    ["keydown", onNextInput],
    ["paste", dropPaste],
    ["beforeinput", dropPaste],
  ];
  for (const [type, listener] of listeners)
    target.addEventListener(type, listener as EventListener, true);
  return () => {
    for (const [type, listener] of listeners)
      target.removeEventListener(type, listener as EventListener, true);
  };
}

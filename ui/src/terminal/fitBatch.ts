// Fits terminals in batches. Resizing a terminal or changing its font restyles and lays it out again;
// one read of a size after each pane's resize laid the whole page out again each time. So every size in
// a batch is read before any terminal is resized, one resize observer watches all terminals (a window
// resize is one batch), activations share one animation frame, and the work is spread over frames: a
// batch resizes terminals for a few milliseconds and leaves the rest to the next frame, and a new font
// size goes to the shown terminals a few per frame and to a hidden tab's terminals once they are shown.
import type { PaneTerminal } from "./paneTerminal";

export interface FitRequest {
  session: PaneTerminal;
  /** The view's `terminal-host`: a hidden tab's has no size, and its terminal is left as it is. */
  container: HTMLElement;
  /** After the fit; `fitted` false when it failed. */
  then?: (fitted: boolean) => void;
}

/**
 * A frame's font changes stop once they have taken this long, and so do a batch's resizes; at least one
 * of each is made. A terminal takes some milliseconds for either, and the page draws nothing meanwhile.
 */
const BUDGET_MS = 16;

/** Shown terminals still to take their `fontSizeDue`, with where they are shown. */
const fontDue = new Map<PaneTerminal, HTMLElement>();
/** Fits waiting for the next animation frame, one per terminal. */
const nextFrame = new Map<PaneTerminal, FitRequest>();
let frame = 0;

function hasSize(container: HTMLElement): boolean {
  return container.clientWidth > 0 && container.clientHeight > 0;
}

function fontIsDue(session: PaneTerminal): boolean {
  return session.fontSizeDue !== null && session.term.options.fontSize !== session.fontSizeDue;
}

/**
 * Fits every terminal whose container has a size: all sizes are read, then the terminals resized and
 * their sizes reported, as many as the budget allows; the others are fitted at the next frame. A
 * terminal whose font is out of date takes it first, in a later frame.
 */
export function fitAll(requests: readonly FitRequest[]): void {
  const sized = requests.filter((request) => hasSize(request.container));
  const now: FitRequest[] = [];
  for (const request of sized) {
    if (fontIsDue(request.session)) {
      fontDue.set(request.session, request.container);
      schedule(request);
    } else now.push(request);
  }
  const sizes = now.map((request) => request.session.proposeSize());
  const start = performance.now();
  now.forEach((request, i) => {
    if (i > 0 && performance.now() - start >= BUDGET_MS) {
      schedule(request);
      return;
    }
    const fitted = request.session.takeSize(sizes[i]);
    request.then?.(fitted);
  });
  if (fontDue.size > 0 || nextFrame.size > 0) scheduleFrame();
}

/** Fits the terminal at the next animation frame, with the others asked for by then. */
export function fitNextFrame(request: FitRequest): () => void {
  schedule(request);
  scheduleFrame();
  return () => {
    if (nextFrame.get(request.session) === request) nextFrame.delete(request.session);
  };
}

function schedule(request: FitRequest): void {
  const earlier = nextFrame.get(request.session);
  // A later request replaces an earlier one, unless only the earlier one has something to do after.
  nextFrame.set(request.session, request.then || !earlier ? request : earlier);
}

function scheduleFrame(): void {
  if (frame === 0) frame = requestAnimationFrame(runFrame);
}

function runFrame(): void {
  frame = 0;
  // Read before anything changes: a tab hidden meanwhile keeps its terminals until it is shown again.
  for (const [session, container] of fontDue)
    if (!hasSize(container) || !fontIsDue(session)) fontDue.delete(session);
  const start = performance.now();
  for (const [session, container] of fontDue) {
    if (performance.now() - start >= BUDGET_MS) break;
    fontDue.delete(session);
    session.term.options.fontSize = session.fontSizeDue!;
    session.fontSizeDue = null;
    if (!nextFrame.has(session)) nextFrame.set(session, { session, container });
  }
  const requests = [...nextFrame.values()].filter((request) => !fontDue.has(request.session));
  for (const request of requests) nextFrame.delete(request.session);
  fitAll(requests);
}

/**
 * Every terminal's `fontSizeDue` has been set: the shown ones take it over the next frames, each fitted
 * and reporting its size once it has; the others when they are next shown and fitted.
 */
export function changeFontSize(shown: readonly FitRequest[]): void {
  for (const request of shown)
    if (fontIsDue(request.session)) fontDue.set(request.session, request.container);
  scheduleFrame();
}

const watched = new Map<Element, FitRequest>();
let observer: ResizeObserver | null = null;

/** Fits the terminal on every size change of its container, in one batch with the others that changed. */
export function watchSize(request: FitRequest): () => void {
  observer ??= new ResizeObserver((entries) =>
    fitAll(entries.flatMap((entry) => watched.get(entry.target) ?? [])),
  );
  watched.set(request.container, request);
  observer.observe(request.container);
  return () => {
    if (watched.get(request.container) !== request) return;
    watched.delete(request.container);
    observer?.unobserve(request.container);
  };
}

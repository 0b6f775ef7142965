// Test helpers for the terminal modules: what jsdom lacks for xterm.js and for the views' sizing.
import type { Terminal } from "@xterm/xterm";
import type { PaneSpawn } from "../model/paneSpawn";

/** xterm.js asks for media queries (device pixel ratio) and a canvas; jsdom has neither. */
export function installXtermStubs(): void {
  window.matchMedia = ((query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addListener: () => {},
    removeListener: () => {},
    addEventListener: () => {},
    removeEventListener: () => {},
    dispatchEvent: () => false,
  })) as typeof window.matchMedia;
  HTMLCanvasElement.prototype.getContext = (() => null) as HTMLCanvasElement["getContext"];
}

/** A resize observer the test notifies by hand. */
export class FakeResizeObserver {
  static live = new Set<FakeResizeObserver>();
  readonly observed = new Set<Element>();

  constructor(private readonly callback: ResizeObserverCallback) {
    FakeResizeObserver.live.add(this);
  }

  observe(target: Element): void {
    this.observed.add(target);
  }

  unobserve(target: Element): void {
    this.observed.delete(target);
  }

  disconnect(): void {
    this.observed.clear();
    FakeResizeObserver.live.delete(this);
  }

  /** Notifies every live observer that watches the element. */
  static notify(target: Element): void {
    FakeResizeObserver.notifyAll([target]);
  }

  /** Notifies every live observer of the elements it watches among `targets`, in one call each. */
  static notifyAll(targets: readonly Element[]): void {
    for (const observer of [...FakeResizeObserver.live]) {
      const entries = targets
        .filter((target) => observer.observed.has(target))
        .map((target) => ({ target }) as ResizeObserverEntry);
      if (entries.length > 0) observer.callback(entries, observer as unknown as ResizeObserver);
    }
  }
}

/**
 * The size jsdom reports for every `terminal-host` element but those inside an element of class
 * `hidden`, as a hidden tab's (jsdom lays nothing out: 0 × 0 otherwise).
 */
export const hostSize = { width: 0, height: 0 };

export function installHostSizing(): void {
  window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
  const measure = (element: HTMLElement, side: "width" | "height") =>
    element.classList.contains("terminal-host") && !element.closest(".hidden") ? hostSize[side] : 0;
  Object.defineProperty(HTMLElement.prototype, "clientWidth", {
    configurable: true,
    get(this: HTMLElement) {
      return measure(this, "width");
    },
  });
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return measure(this, "height");
    },
  });
}

/** Resolves once the emulator has processed everything written to it so far. */
export function settleWrites(term: Terminal): Promise<void> {
  return new Promise((resolve) => term.write("", resolve));
}

/** The emulator's screen and scrollback as text, trailing blanks dropped. */
export function screenText(term: Terminal): string {
  const buffer = term.buffer.active;
  const lines: string[] = [];
  for (let i = 0; i < buffer.length; i++)
    lines.push(buffer.getLine(i)?.translateToString(true) ?? "");
  return lines.join("\n").trimEnd();
}

export function testSpawn(fields: Partial<PaneSpawn> = {}): PaneSpawn {
  return {
    shell: { id: "bash", label: "bash", command: "/bin/bash", args: ["-l"], color: "#4c8b2b" },
    cwd: null,
    env: [],
    startupCommand: null,
    clearAfterStartup: null,
    closeOnExit: null,
    ...fields,
  };
}

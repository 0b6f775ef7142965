// The live terminal of one pane: its emulator and element, bound to the pane's session. It outlives
// the views that show it; only `dispose` ends it.
import type { FitAddon } from "@xterm/addon-fit";
import type { SearchAddon } from "@xterm/addon-search";
import type { IDisposable, Terminal } from "@xterm/xterm";
import type { PaneSpawn } from "../model/paneSpawn";
import { createEmulator } from "./emulator";
import { PaneSession } from "./paneSession";

const ignore = (): void => {};

/** A fit's measured size (`dims` undefined when there is nothing to measure yet); null when it failed. */
export type ProposedSize = { dims: { cols: number; rows: number } | undefined } | null;

/** What the terminal asks of whatever holds its pane. */
export interface TerminalOwner {
  /** The shell ended, and the pane's setting closes the pane then. */
  closePane(paneId: string): void;
  /** Called from a 0 ms timer for input after an exit; only the first call may restart the pane. */
  restart(terminal: PaneTerminal): void;
}

export class PaneTerminal {
  readonly term: Terminal;
  readonly fit: FitAddon;
  readonly search: SearchAddon;
  /** The `terminal-surface` element the emulator is opened under; views move it into themselves. */
  readonly el: HTMLDivElement;
  /** The emulator's own tree, under `el`: its elements are found here, not in the page's tree. */
  readonly root: ShadowRoot;
  dataSub: IDisposable = { dispose: ignore };
  /** A font size the emulator takes once it is shown; null when it has the latest. */
  fontSizeDue: number | null = null;
  /** The emulator had the keyboard focus when it was disposed (a restart hands it on). */
  hadFocusAtDispose = false;

  private readonly session: PaneSession;
  private disposed = false;

  constructor(
    readonly paneId: string,
    spawn: PaneSpawn,
    fontSize: number,
    owner: TerminalOwner,
  ) {
    this.el = document.createElement("div");
    this.el.className = "terminal-surface";
    ({
      term: this.term,
      fit: this.fit,
      search: this.search,
      root: this.root,
    } = createEmulator(this.el, fontSize));
    this.session = new PaneSession(paneId, spawn, this.term, {
      closePane: (id) => owner.closePane(id),
      restart: () => owner.restart(this),
    });
    this.dataSub = this.term.onData((data) => this.session.input(data));
  }

  get isReady(): boolean {
    return this.session.isReady;
  }

  /** Settles, never fails, when start-up has ended. */
  get ready(): Promise<void> {
    return this.session.ready;
  }

  /** The shell has ended and the pane stayed: the next input restarts it. */
  get exited(): boolean {
    return this.session.exited;
  }

  /**
   * The size that fills the element, read from the page without changing it: reading every terminal's
   * size before resizing any lays the page out once for all of them. Null when it cannot be measured.
   */
  proposeSize(): ProposedSize {
    try {
      return { dims: this.fit.proposeDimensions() };
    } catch {
      return null;
    }
  }

  /** Resizes the emulator to a proposed size and reports its size; false when the fit failed. */
  takeSize(size: ProposedSize): boolean {
    if (size === null) return false;
    const { dims } = size;
    // As the fit add-on does: a size it cannot work out (no element, no cell size yet) changes nothing.
    if (dims && !isNaN(dims.cols) && !isNaN(dims.rows)) {
      if (dims.cols !== this.term.cols || dims.rows !== this.term.rows) {
        this.term.resize(dims.cols, dims.rows);
      }
    }
    this.session.reportSize();
    return true;
  }

  /** Ends the terminal: input, session (output channel, host shell), emulator and element, in this order. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.dataSub.dispose();
    this.session.end();
    this.hadFocusAtDispose = this.el.contains(document.activeElement);
    this.term.dispose();
    this.el.remove();
  }
}

// The live terminal of one pane, bound to its host session through the pane's own output channel.
// It outlives the views that show it; only `dispose` ends it.
import type { FitAddon } from "@xterm/addon-fit";
import type { SearchAddon } from "@xterm/addon-search";
import type { IDisposable, Terminal } from "@xterm/xterm";
import { Channel, invoke } from "../host";
import { translate } from "../model/i18n/localeStore";
import type { PaneSpawn } from "../model/paneSpawn";
import { workspaceStore } from "../model/workspaceStore";
import { createEmulator } from "./emulator";
import { decodePtyEvent, type PtyEvent } from "./ptyEvent";
import { closesOnExit, exitLine, exitSuffix, reasonText, spawnFailedLine } from "./sessionLines";
import { REVEAL_WAIT_MS, startupCwd, startupInput } from "./startupText";

const ignore = (): void => {};

/** A fit's measured size (`dims` undefined when there is nothing to measure yet); null when it failed. */
export type ProposedSize = { dims: { cols: number; rows: number } | undefined } | null;

export class PaneTerminal {
  readonly term: Terminal;
  readonly fit: FitAddon;
  readonly search: SearchAddon;
  /** The `terminal-surface` element the emulator is opened under; views move it into themselves. */
  readonly el: HTMLDivElement;
  /** The emulator's own tree, under `el`: its elements are found here, not in the page's tree. */
  readonly root: ShadowRoot;
  dataSub: IDisposable = { dispose: ignore };
  isReady = false;
  /** Settles, never fails, when start-up has ended. */
  ready: Promise<void> = Promise.resolve();
  /** The shell has ended and the pane stayed: the next input restarts it. */
  exited = false;
  /** A font size the emulator takes once it is shown; null when it has the latest. */
  fontSizeDue: number | null = null;
  /** The emulator had the keyboard focus when it was disposed (a restart hands it on). */
  hadFocusAtDispose = false;

  private readonly channel: Channel<PtyEvent>;
  private readonly closeOnExit: string;
  private disposed = false;
  /** Output handed to the emulator whose processing has not been reported yet. */
  private readonly pendingWrites = new Set<() => void>();

  constructor(
    readonly paneId: string,
    spawn: PaneSpawn,
    fontSize: number,
    /** Called from a 0 ms timer for input after an exit; only the first call may restart the pane. */
    private readonly onRestart: (session: PaneTerminal) => void,
  ) {
    this.el = document.createElement("div");
    this.el.className = "terminal-surface";
    ({
      term: this.term,
      fit: this.fit,
      search: this.search,
      root: this.root,
    } = createEmulator(this.el, fontSize));
    this.closeOnExit = spawn.closeOnExit ?? "onCleanExit";
    this.channel = new Channel<PtyEvent>(decodePtyEvent);
    this.channel.onmessage = (event) => this.handleEvent(event);
    this.dataSub = this.term.onData((data) => this.handleInput(data));
    this.ready = this.startUp(spawn).then(() => {
      this.isReady = true;
    });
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
    invoke("resize_pty", { paneId: this.paneId, cols: this.term.cols, rows: this.term.rows }).catch(
      ignore,
    );
    return true;
  }

  /** Ends the session: input, output channel, host shell, emulator and element, in this order. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.dataSub.dispose();
    this.channel.close();
    // The emulator will not report these any more; settle them so nothing waits on a dead terminal.
    for (const settle of this.pendingWrites) settle();
    this.pendingWrites.clear();
    invoke("kill_pty", { paneId: this.paneId }).catch(ignore);
    this.hadFocusAtDispose = this.el.contains(document.activeElement);
    this.term.dispose();
    this.el.remove();
  }

  private async startUp(spawn: PaneSpawn): Promise<void> {
    const startup = startupInput(spawn.startupCommand, spawn.clearAfterStartup, spawn.shell.id);
    try {
      await invoke("spawn_pty", {
        paneId: this.paneId,
        opts: {
          shell: spawn.shell.command,
          args: spawn.shell.args,
          cwd: startupCwd(spawn.cwd),
          env: spawn.env,
          cols: this.term.cols,
          rows: this.term.rows,
        },
        onOutput: this.channel,
      });
    } catch (reason) {
      if (!this.disposed) {
        this.term.write(
          spawnFailedLine(translate("pane.spawnFailed", { err: reasonText(reason) })),
        );
      }
      return;
    }
    // A session disposed meanwhile must not type its commands into whatever now runs under its pane id.
    if (this.disposed || startup.text === null) return;
    invoke("write_pty", { paneId: this.paneId, data: startup.text }).catch(ignore);
    if (startup.revealWait) await new Promise((resolve) => setTimeout(resolve, REVEAL_WAIT_MS));
  }

  /** The returned promise settles once the emulator has processed the output: the channel acks then. */
  private handleEvent(event: PtyEvent): Promise<void> | undefined {
    if (this.disposed) return undefined;
    if (event.type === "data") return this.writeOutput(event.bytes);
    this.handleExit(event.code ?? null);
    return undefined;
  }

  private writeOutput(bytes: Uint8Array): Promise<void> {
    return new Promise((resolve) => {
      this.pendingWrites.add(resolve);
      this.term.write(bytes, () => {
        this.pendingWrites.delete(resolve);
        resolve();
      });
    });
  }

  private handleExit(code: number | null): void {
    if (closesOnExit(this.closeOnExit, code)) {
      workspaceStore.getState().closePane(this.paneId);
      return;
    }
    this.exited = true;
    this.term.write(exitLine(translate("pane.exitedRestart", { suffix: exitSuffix(code) })));
  }

  private handleInput(data: string): void {
    if (!this.exited) {
      invoke("write_pty", { paneId: this.paneId, data }).catch(ignore);
      return;
    }
    // The key that restarts the pane is dropped; the restart runs after this input event is handled.
    setTimeout(() => this.onRestart(this), 0);
  }
}

// The session protocol of one pane, apart from any page: it starts the pane's shell in the host,
// hands the output on the pane's own channel to a screen (acknowledging each message once the screen
// has taken it), passes input and size on, and handles the shell's exit and the restart after it.
// What shows the output and what holds the pane are handed in, so this runs without a DOM.
import { Channel, invoke } from "../host";
import { translate } from "../model/i18n/localeStore";
import type { PaneSpawn } from "../model/paneSpawn";
import { decodePtyEvent, type PtyEvent } from "./ptyEvent";
import { closesOnExit, exitLine, exitSuffix, reasonText, spawnFailedLine } from "./sessionLines";
import { REVEAL_WAIT_MS, startupCwd, startupInput } from "./startupText";

const ignore = (): void => {};

/** What shows a session's output: the pane's emulator, or a test's stand-in. */
export interface SessionScreen {
  readonly cols: number;
  readonly rows: number;
  /** Calls `written` once the data has been processed. */
  write(data: string | Uint8Array, written?: () => void): void;
}

/** What the session asks of whatever holds its pane. */
export interface SessionOwner {
  /** The shell ended, and the pane's setting closes the pane then. */
  closePane(paneId: string): void;
  /** Called from a 0 ms timer for input after an exit; only the first call may restart the pane. */
  restart(): void;
}

export class PaneSession {
  isReady = false;
  /** Settles, never fails, when start-up has ended. */
  readonly ready: Promise<void>;
  /** The shell has ended and the pane stayed: the next input restarts it. */
  exited = false;

  private readonly channel: Channel<PtyEvent>;
  private readonly closeOnExit: string;
  private ended = false;
  /** Output handed to the screen whose processing has not been reported yet. */
  private readonly pendingWrites = new Set<() => void>();

  constructor(
    readonly paneId: string,
    spawn: PaneSpawn,
    private readonly screen: SessionScreen,
    private readonly owner: SessionOwner,
  ) {
    this.closeOnExit = spawn.closeOnExit ?? "onCleanExit";
    this.channel = new Channel<PtyEvent>(decodePtyEvent);
    this.channel.onmessage = (event) => this.handleEvent(event);
    this.ready = this.startUp(spawn).then(() => {
      this.isReady = true;
    });
  }

  /** Tells the host the screen's size of this moment. */
  reportSize(): void {
    invoke("resize_pty", {
      paneId: this.paneId,
      cols: this.screen.cols,
      rows: this.screen.rows,
    }).catch(ignore);
  }

  /** Input from the user: to the shell, or, after its exit, the restart. */
  input(data: string): void {
    if (!this.exited) {
      invoke("write_pty", { paneId: this.paneId, data }).catch(ignore);
      return;
    }
    // The key that restarts the pane is dropped; the restart runs after this input event is handled.
    setTimeout(() => this.owner.restart(), 0);
  }

  /** Ends the session: the output channel, then the host shell. Ending it twice ends it once. */
  end(): void {
    if (this.ended) return;
    this.ended = true;
    this.channel.close();
    // The screen will not report these any more; settle them so nothing waits on a dead terminal.
    for (const settle of this.pendingWrites) settle();
    this.pendingWrites.clear();
    invoke("kill_pty", { paneId: this.paneId }).catch(ignore);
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
          cols: this.screen.cols,
          rows: this.screen.rows,
        },
        onOutput: this.channel,
      });
    } catch (reason) {
      if (!this.ended) {
        this.screen.write(
          spawnFailedLine(translate("pane.spawnFailed", { err: reasonText(reason) })),
        );
      }
      return;
    }
    // A session ended meanwhile must not type its commands into whatever now runs under its pane id.
    if (this.ended || startup.text === null) return;
    invoke("write_pty", { paneId: this.paneId, data: startup.text }).catch(ignore);
    if (startup.revealWait) await new Promise((resolve) => setTimeout(resolve, REVEAL_WAIT_MS));
  }

  /** The returned promise settles once the screen has processed the output: the channel acks then. */
  private handleEvent(event: PtyEvent): Promise<void> | undefined {
    if (this.ended) return undefined;
    if (event.type === "data") return this.writeOutput(event.bytes);
    this.handleExit(event.code ?? null);
    return undefined;
  }

  private writeOutput(bytes: Uint8Array): Promise<void> {
    return new Promise((resolve) => {
      this.pendingWrites.add(resolve);
      this.screen.write(bytes, () => {
        this.pendingWrites.delete(resolve);
        resolve();
      });
    });
  }

  private handleExit(code: number | null): void {
    if (closesOnExit(this.closeOnExit, code)) {
      this.owner.closePane(this.paneId);
      return;
    }
    this.exited = true;
    this.screen.write(exitLine(translate("pane.exitedRestart", { suffix: exitSuffix(code) })));
  }
}

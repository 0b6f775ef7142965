// The interface's one way to the window shell: host commands, output channels and window operations.
// Nothing else in the interface touches the shell; tests replace this module with a fake.
import { listenEvent, registerChannel, request, unregisterChannel } from "./bridge";

export const CHANNEL_PREFIX = "__PANELOOM_CHANNEL__:";

/** Marks an element whose bare surface moves the window (double press: maximise or restore). */
export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

/** Calls a host command; rejects with the host's error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return request<T>(cmd, args);
}

let nextChannelId = 1;

/**
 * An ordered host-to-page channel. The host counts bytes in flight per channel; the page acknowledges
 * each message once its handler is done with it (after the promise it returns settles), so a slow
 * consumer slows the producer instead of queueing without bound.
 */
export class Channel<T> {
  readonly id = nextChannelId++;
  onmessage: (message: T) => void | Promise<void> = () => {};
  private closed = false;
  private chain: Promise<void> = Promise.resolve();

  constructor() {
    registerChannel(this.id, (messages) => {
      for (const message of messages) this.receive(message as T);
    });
  }

  private receive(message: T): void {
    if (this.closed) return;
    const handled = this.onmessage(message);
    if (handled instanceof Promise) {
      this.chain = this.chain.then(() => handled.then(ack, ack));
    } else {
      this.chain = this.chain.then(ack);
    }
    const id = this.id;
    function ack(): void {
      request("channel.ack", { id, count: 1 }).catch(() => {});
    }
  }

  /** Stops listening; the host's next send on this channel fails. */
  close(): void {
    if (this.closed) return;
    this.closed = true;
    unregisterChannel(this.id);
    request("channel.close", { id: this.id }).catch(() => {});
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}

export interface AppWindow {
  isMaximized(): Promise<boolean>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  /** Calls the handler after every change of the window's size; resolves with the unsubscribe. */
  onResized(handler: () => void): Promise<() => void>;
}

const mainWindow: AppWindow = {
  isMaximized: () => request<boolean>("window.is_maximized", {}),
  minimize: () => request<void>("window.minimize", {}),
  toggleMaximize: () => request<void>("window.toggle_maximize", {}),
  close: () => request<void>("window.close", {}),
  startDragging: () => request<void>("window.start_dragging", {}),
  onResized: async (handler) => listenEvent("window.resized", () => handler()),
};

/** The window the page runs in (window "main"). */
export function getCurrentWindow(): AppWindow {
  return mainWindow;
}

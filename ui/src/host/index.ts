// The interface's one way to the window shell: host commands, output channels and window operations.
// Nothing else in the interface touches the shell; tests replace this module with a fake.
import {
  acknowledge,
  closeChannel,
  listenEvent,
  perform,
  registerChannel,
  request,
} from "./bridge";
import { messageText, type ChannelMessage } from "./channelMessage";
import { installDragRegion } from "./dragRegion";
import { modelHostOver } from "./modelCommands";

export const CHANNEL_PREFIX = "__PANELOOM_CHANNEL__:";

/** Marks an element whose bare surface moves the window (double press: maximise or restore). */
export { DRAG_REGION_ATTRIBUTE } from "./dragRegion";

/** Calls a host command; rejects with the host's error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return request<T>(cmd, args);
}

let nextChannelId = 1;

/**
 * An ordered host-to-page channel. The host bounds the bytes in flight per channel; the page
 * acknowledges each message once its handler is done with it (after the promise it returns settles),
 * so a slow consumer slows the producer instead of queueing without bound. `decode` reads a message
 * as carried (its JSON text parsed, unless the channel's messages have a faster reader).
 */
export class Channel<T> {
  readonly id = nextChannelId++;
  onmessage: (message: T) => void | Promise<void> = () => {};
  private closed = false;

  constructor(
    private readonly decode: (message: ChannelMessage) => T = (message) =>
      JSON.parse(messageText(message)) as T,
  ) {
    registerChannel(this.id, (message) => this.receive(message));
  }

  private receive(carried: ChannelMessage): void {
    if (this.closed) return;
    const id = this.id;
    let message: T;
    try {
      message = this.decode(carried);
    } catch (error) {
      console.warn(`[Paneloom] unreadable message on channel ${id}`, error);
      acknowledge(id);
      return;
    }
    let handled: void | Promise<void> = undefined;
    try {
      handled = this.onmessage(message);
    } catch (error) {
      console.warn("[Paneloom] channel handler failed", error);
    }
    if (handled instanceof Promise) {
      const done = () => acknowledge(id);
      handled.then(done, done);
    } else {
      acknowledge(id);
    }
  }

  /** Stops listening; the host's next send on this channel fails. */
  close(): void {
    if (this.closed) return;
    this.closed = true;
    closeChannel(this.id);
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
  /**
   * While subscribed, a close asked of the window from outside the page (its system close, the end
   * of an automation session) waits for the page to call `close`; one not closed in time closes anyway.
   */
  onCloseRequested(handler: () => void): Promise<() => void>;
}

const mainWindow: AppWindow = {
  isMaximized: () => perform("window.is_maximized", {}),
  minimize: () => perform("window.minimize", {}),
  toggleMaximize: () => perform("window.toggle_maximize", {}),
  close: () => perform("window.close", {}),
  startDragging: () => perform("window.start_dragging", {}),
  onResized: (handler) => listenEvent("window.resized", () => handler()),
  onCloseRequested: (handler) => listenEvent("window.close_requested", () => handler()),
};

export interface TextClipboard {
  /** The clipboard's text; the empty text when it holds none. */
  readText(): Promise<string>;
  writeText(text: string): Promise<void>;
}

/**
 * The system clipboard. The window shell reads it, taking the text in whichever form its owner
 * offers (the web view's own reading finds only text/plain, which many X programs never offer);
 * the web view writes it.
 */
export const clipboard: TextClipboard = {
  readText: () => perform("clipboard.read_text", {}),
  writeText: (text) =>
    navigator.clipboard
      ? navigator.clipboard.writeText(text)
      : Promise.reject("the clipboard is not available"),
};

/** The window the page runs in (window "main"). */
export function getCurrentWindow(): AppWindow {
  return mainWindow;
}

/** The host the wiring hands the model. */
export const modelHost = modelHostOver(invoke, () => mainWindow.close());

installDragRegion(document);

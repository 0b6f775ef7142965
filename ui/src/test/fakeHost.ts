// A stand-in for the host module in tests. Use it as the module itself:
//   vi.mock("../host", () => import("../test/fakeHost"));
// then drive it through `fakeHost`: answer or reject commands, push channel messages, resize the window.
// It offers every export of the host module with the same type (a test holds this).
// Every test file's model is handed `modelHost` (see setup.ts); one that imports the model afresh
// hands it again with `connectFakeHost`.
import type { AppWindow, TextClipboard } from "../host";
import { modelHostOver } from "../host/modelCommands";

export const CHANNEL_PREFIX = "__PANELOOM_CHANNEL__:";
export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

/** One recorded command call. Unless a responder answered it, it waits for `resolve` or `reject`. */
export interface Invocation {
  cmd: string;
  args: Record<string, unknown>;
  settled: boolean;
  resolve(value?: unknown): void;
  reject(error: unknown): void;
}

/** Answers a command: a value (or a promise of one) resolves it, a thrown value rejects it. */
export type Responder = (args: Record<string, unknown>) => unknown;

/** A channel whose messages the test pushes; `push` settles once the handler's promise has. */
export class FakeChannel<T = unknown> {
  private static nextId = 1;
  readonly id = FakeChannel.nextId++;
  onmessage: (message: T) => void | Promise<void> = () => {};
  closed = false;
  /** Messages handled so far (the real channel acknowledges each to the host). */
  acknowledged = 0;

  constructor() {
    fakeHost.channels.push(this as FakeChannel<unknown>);
  }

  /** Delivers a message unless the channel is closed; resolves when it has been handled. */
  async push(message: T): Promise<void> {
    if (this.closed) return;
    try {
      await this.onmessage(message);
    } finally {
      this.acknowledged++;
    }
  }

  close(): void {
    this.closed = true;
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}

export { FakeChannel as Channel };

export interface FakeWindow extends AppWindow {
  maximized: boolean;
  /** Window operations in the order called: "minimize", "toggleMaximize", "close", "startDragging". */
  calls: string[];
  /** Calls every resize handler that is still subscribed. */
  fireResized(): void;
  resizeHandlers: Set<() => void>;
  /** Asks the page to close, as the system's close of the window does. */
  fireCloseRequested(): void;
  closeRequestHandlers: Set<() => void>;
}

function createFakeWindow(): FakeWindow {
  const win: FakeWindow = {
    maximized: false,
    calls: [],
    resizeHandlers: new Set(),
    closeRequestHandlers: new Set(),
    isMaximized: async () => win.maximized,
    minimize: async () => void win.calls.push("minimize"),
    toggleMaximize: async () => {
      win.calls.push("toggleMaximize");
      win.maximized = !win.maximized;
    },
    close: async () => void win.calls.push("close"),
    startDragging: async () => void win.calls.push("startDragging"),
    onResized: async (handler) => {
      win.resizeHandlers.add(handler);
      return () => win.resizeHandlers.delete(handler);
    },
    fireResized: () => {
      for (const handler of [...win.resizeHandlers]) handler();
    },
    onCloseRequested: async (handler) => {
      win.closeRequestHandlers.add(handler);
      return () => win.closeRequestHandlers.delete(handler);
    },
    fireCloseRequested: () => {
      for (const handler of [...win.closeRequestHandlers]) handler();
    },
  };
  return win;
}

export class FakeHost {
  invocations: Invocation[] = [];
  channels: FakeChannel<unknown>[] = [];
  window: FakeWindow = createFakeWindow();
  private responders = new Map<string, Responder>();

  /** Answers every later call of the command with the responder (or, given a value, with it). */
  respond(cmd: string, answer: Responder | unknown): void {
    this.responders.set(cmd, typeof answer === "function" ? (answer as Responder) : () => answer);
  }

  /** Rejects every later call of the command with the error text. */
  fail(cmd: string, error: unknown): void {
    this.responders.set(cmd, () => {
      throw error;
    });
  }

  invoke = <T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> =>
    new Promise<T>((resolve, reject) => {
      const call: Invocation = {
        cmd,
        args,
        settled: false,
        resolve: (value) => {
          if (call.settled) return;
          call.settled = true;
          resolve(value as T);
        },
        reject: (error) => {
          if (call.settled) return;
          call.settled = true;
          reject(error);
        },
      };
      this.invocations.push(call);
      const responder = this.responders.get(cmd);
      if (!responder) return;
      try {
        Promise.resolve(responder(args)).then(call.resolve, call.reject);
      } catch (error) {
        call.reject(error);
      }
    });

  /** Every call of the command so far, in order. */
  calls(cmd: string): Invocation[] {
    return this.invocations.filter((call) => call.cmd === cmd);
  }

  /** Calls of the command still waiting for an answer. */
  pending(cmd: string): Invocation[] {
    return this.calls(cmd).filter((call) => !call.settled);
  }

  /** Forgets calls, responders, channels and window state. */
  reset(): void {
    this.invocations = [];
    this.channels = [];
    this.responders.clear();
    this.window = createFakeWindow();
  }
}

// One fake per test worker, kept on the global object: tests that reset the module registry to get
// fresh stores still talk to the same fake as the test file itself.
const holder = globalThis as { __paneloomFakeHost?: FakeHost };
export const fakeHost: FakeHost = (holder.__paneloomFakeHost ??= new FakeHost());

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return fakeHost.invoke<T>(cmd, args);
}

/**
 * The clipboard, through the fake's calls: a read is the call "clipboard.read_text", a write the
 * call "clipboard.write_text" with {text} (the real page writes through the web view instead).
 */
export const clipboard: TextClipboard = {
  readText: () => fakeHost.invoke<string>("clipboard.read_text"),
  writeText: (text: string) => fakeHost.invoke<void>("clipboard.write_text", { text }),
};

export function getCurrentWindow(): FakeWindow {
  return fakeHost.window;
}

/** The model's host through the fake's calls; the close is the fake window's (its state of the moment). */
export const modelHost = modelHostOver(fakeHost.invoke, () => fakeHost.window.close());

/** Hands the fake to the model; after a reset of the module registry, to the model imported anew. */
export async function connectFakeHost(): Promise<void> {
  const port = await import("../model/hostPort");
  port.connectModelHost(modelHost);
}

/** A start afresh for a test of the model: a new module registry, a fake reset and handed to it. */
export async function freshModelOnFakeHost(): Promise<void> {
  vi.resetModules();
  fakeHost.reset();
  await connectFakeHost();
}

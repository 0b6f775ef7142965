// The page side of our window shell's bridge. Calls go to the shell through `window.__paneloomPost`,
// which every shell installs before the page's scripts run (JSON text out, a promise of JSON text
// back); the shell pushes channel batches through `window.__paneloomDeliver` and events through
// `window.__paneloomEvent`.

import type { ChannelMessage } from "./channelMessage";
import type { AnswerOf, ArgsOf, WindowOperation } from "./windowOperations";

/** One delivery from the shell: per channel id, its messages in order. */
export type DeliveryBatch = Record<string, ChannelMessage[]>;

interface BridgeWindow {
  __paneloomPost?: (text: string) => Promise<unknown>;
  __paneloomDeliver?: (batch: DeliveryBatch) => void;
  __paneloomEvent?: (name: string, payload: unknown) => void;
}

const bridgeWindow = window as unknown as BridgeWindow;

/** Sends one call to the shell; resolves with its JSON answer, rejects with its error text. */
export async function request<T>(cmd: string, args: unknown): Promise<T> {
  const post = bridgeWindow.__paneloomPost;
  if (!post) throw "the window shell is not available";
  let answer: unknown;
  try {
    answer = await post(JSON.stringify({ cmd, args: args ?? {} }));
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
  return (typeof answer === "string" ? JSON.parse(answer) : answer) as T;
}

/** Asks the shell for one of its own operations; rejects with its refusal or failure text. */
export function perform<Name extends WindowOperation>(
  name: Name,
  args: ArgsOf<Name>,
): Promise<AnswerOf<Name>> {
  return request<AnswerOf<Name>>(name, args);
}

function warn(what: string, error: unknown): void {
  console.warn(`[Paneloom] ${what}`, error);
}

/** Takes one message as carried; reading it is the listener's. */
type Deliver = (message: ChannelMessage) => void;
const channelHandlers = new Map<number, Deliver>();
// Channels are made with rising ids: one at or below this that has no handler was ours and is
// closed, so no set of closed ids has to grow for as long as the page lives.
let highestRegistered = -1;

export function registerChannel(id: number, deliver: Deliver): void {
  channelHandlers.set(id, deliver);
  highestRegistered = Math.max(highestRegistered, id);
}

/** Stops delivery and tells the shell, whose next send on the channel then fails. */
export function closeChannel(id: number): void {
  const wasOpen = channelHandlers.delete(id);
  // One of ours, closed already; what still arrives for it was sent before the shell knew.
  if (!wasOpen && id <= highestRegistered) return;
  pendingAcks.delete(id);
  request("channel.close", { id }).catch((error) => warn("channel.close failed", error));
}

// Acknowledgements are gathered and sent once per microtask, so a batch of many messages costs one
// call; the shell frees the channel's window by as many messages as the count says.
const pendingAcks = new Map<number, number>();
let ackFlushQueued = false;

export function acknowledge(id: number): void {
  if (!channelHandlers.has(id)) return;
  pendingAcks.set(id, (pendingAcks.get(id) ?? 0) + 1);
  if (ackFlushQueued) return;
  ackFlushQueued = true;
  queueMicrotask(flushAcks);
}

function flushAcks(): void {
  ackFlushQueued = false;
  if (pendingAcks.size === 0) return;
  const acks = Object.fromEntries(pendingAcks);
  pendingAcks.clear();
  request("channel.ack", { acks }).catch((error) => warn("channel.ack failed", error));
}

bridgeWindow.__paneloomDeliver = (batch) => {
  for (const [key, messages] of Object.entries(batch)) {
    const id = Number(key);
    const deliver = channelHandlers.get(id);
    if (!deliver) {
      // Nobody listens here (never created, or closed): let the shell stop sending.
      closeChannel(id);
      continue;
    }
    for (const message of messages) deliver(message);
  }
};

const eventHandlers = new Map<string, Set<(payload: unknown) => void>>();

bridgeWindow.__paneloomEvent = (name, payload) => {
  for (const handler of eventHandlers.get(name) ?? []) {
    try {
      handler(payload);
    } catch (error) {
      warn(`${name} handler failed`, error);
    }
  }
};

/** Subscribes to a shell event; the shell is asked to send it while anyone listens. */
export async function listenEvent(
  name: string,
  handler: (payload: unknown) => void,
): Promise<() => void> {
  let handlers = eventHandlers.get(name);
  if (!handlers) eventHandlers.set(name, (handlers = new Set()));
  const first = handlers.size === 0;
  const subscription = (payload: unknown) => handler(payload);
  handlers.add(subscription);
  if (first) {
    try {
      await perform("event.listen", { event: name });
    } catch (error) {
      handlers.delete(subscription);
      throw error;
    }
  }
  let subscribed = true;
  return () => {
    if (!subscribed) return;
    subscribed = false;
    handlers.delete(subscription);
    if (handlers.size === 0) perform("event.unlisten", { event: name }).catch(() => {});
  };
}

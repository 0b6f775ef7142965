// The page side of our window shell's bridge. The shell injects `window.webkit.messageHandlers.paneloom`
// (requests with a reply) and calls `window.__paneloomDeliver` / `window.__paneloomEvent` to push data.

interface ReplyingHandler {
  postMessage(text: string): Promise<unknown>;
}

interface BridgeWindow {
  webkit?: { messageHandlers?: { paneloom?: ReplyingHandler } };
  __paneloomDeliver?: (batch: Record<string, unknown[]>) => void;
  __paneloomEvent?: (name: string, payload: unknown) => void;
}

const bridgeWindow = window as unknown as BridgeWindow;

/** Sends one request to the shell; resolves with its JSON answer, rejects with its error text. */
export async function request<T>(cmd: string, args: unknown): Promise<T> {
  const handler = bridgeWindow.webkit?.messageHandlers?.paneloom;
  if (!handler) throw "the window shell is not available";
  let answer: unknown;
  try {
    answer = await handler.postMessage(JSON.stringify({ cmd, args: args ?? {} }));
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
  return (typeof answer === "string" ? JSON.parse(answer) : answer) as T;
}

type Deliver = (messages: unknown[]) => void;
const channelHandlers = new Map<number, Deliver>();
const eventHandlers = new Map<string, Set<(payload: unknown) => void>>();

bridgeWindow.__paneloomDeliver = (batch) => {
  for (const [id, messages] of Object.entries(batch)) channelHandlers.get(Number(id))?.(messages);
};

bridgeWindow.__paneloomEvent = (name, payload) => {
  for (const handler of eventHandlers.get(name) ?? []) handler(payload);
};

export function registerChannel(id: number, deliver: Deliver): void {
  channelHandlers.set(id, deliver);
}

export function unregisterChannel(id: number): void {
  channelHandlers.delete(id);
}

export function listenEvent(name: string, handler: (payload: unknown) => void): () => void {
  let handlers = eventHandlers.get(name);
  if (!handlers) eventHandlers.set(name, (handlers = new Set()));
  handlers.add(handler);
  return () => handlers.delete(handler);
}

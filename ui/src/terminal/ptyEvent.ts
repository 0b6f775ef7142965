import { carriedBytes, type ChannelMessage } from "../host/channelMessage";

/** One message on a pane's output channel: a chunk of shell output, or the end of the shell. */
export type PtyEvent = { type: "data"; bytes: Uint8Array } | { type: "exit"; code: number | null };

const DATA_PREFIX = '{"type":"data","bytes":';
const DATA_SUFFIX = "}";

/**
 * Reads a message as the host sends it: a data message always carries its bytes in base64 around
 * the rest of its text (read straight into one byte array), an exit message is its JSON text.
 * Anything else throws, and the channel drops it.
 */
export function decodePtyEvent(message: ChannelMessage): PtyEvent {
  if (typeof message !== "string") {
    if (message.p !== DATA_PREFIX || message.s !== DATA_SUFFIX) {
      throw new Error(`not a data message: ${message.p}…${message.s}`);
    }
    return { type: "data", bytes: carriedBytes(message) };
  }
  const event = JSON.parse(message) as { type?: unknown; code?: unknown };
  if (event.type !== "exit") throw new Error(`not an exit message: ${message}`);
  return { type: "exit", code: typeof event.code === "number" ? event.code : null };
}

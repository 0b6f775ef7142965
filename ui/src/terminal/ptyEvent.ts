import { carriedBytes, messageText, type ChannelMessage } from "../host/channelMessage";

/** One message on a pane's output channel: a chunk of shell output, or the end of the shell. */
export type PtyEvent = { type: "data"; bytes: Uint8Array } | { type: "exit"; code: number | null };

const DATA_PREFIX = '{"type":"data","bytes":';
const DATA_SUFFIX = "}";
const DATA_HEAD = `${DATA_PREFIX}[`;
const DATA_TAIL = "]}";
const COMMA = 0x2c;
const ZERO = 0x30;

/**
 * Reads a message. A data message carried as base64, or in the host's own compact text, is read
 * straight into one byte array: parsing it as JSON would first build a list of numbers.
 */
export function decodePtyEvent(message: ChannelMessage): PtyEvent {
  if (typeof message !== "string" && message.p === DATA_PREFIX && message.s === DATA_SUFFIX) {
    return { type: "data", bytes: carriedBytes(message) };
  }
  const text = messageText(message);
  const bytes = readCompactData(text);
  if (bytes) return { type: "data", bytes };
  const event = JSON.parse(text) as { type: string; bytes?: number[]; code?: number | null };
  if (event.type === "data") return { type: "data", bytes: Uint8Array.from(event.bytes ?? []) };
  return { type: "exit", code: event.code ?? null };
}

/** The byte values of `{"type":"data","bytes":[…]}` without blanks, or null for any other text. */
function readCompactData(text: string): Uint8Array | null {
  if (!text.startsWith(DATA_HEAD) || !text.endsWith(DATA_TAIL)) return null;
  const start = DATA_HEAD.length;
  const end = text.length - DATA_TAIL.length;
  if (end < start) return null;
  // Every value takes at least two characters with its comma: room enough for all of them.
  const bytes = new Uint8Array((end - start + 1) >> 1);
  if (end === start) return bytes.subarray(0, 0);
  let count = 0;
  let value = 0;
  let digits = 0;
  for (let i = start; i < end; i++) {
    const code = text.charCodeAt(i);
    if (code === COMMA) {
      if (digits === 0) return null;
      bytes[count++] = value;
      value = 0;
      digits = 0;
      continue;
    }
    const digit = code - ZERO;
    if (digit < 0 || digit > 9 || digits === 3) return null;
    value = value * 10 + digit;
    if (value > 255) return null;
    digits++;
  }
  if (digits === 0) return null;
  bytes[count++] = value;
  return bytes.subarray(0, count);
}

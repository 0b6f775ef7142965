// One message as a channel carries it: its JSON text, or, for a message that holds a run of bytes,
// the text around the bytes' array with the bytes in base64 (a third of the array's decimal text).

/** `p` + the array of the bytes' values + `s` is the message's JSON text; `b` is the bytes in base64. */
export interface CarriedBytes {
  p: string;
  b: string;
  s: string;
}

export type ChannelMessage = string | CarriedBytes;

type Base64Reader = { fromBase64?: (text: string) => Uint8Array };

/** The carried bytes, decoded natively where the engine can. */
export function carriedBytes(message: CarriedBytes): Uint8Array {
  const native = (Uint8Array as unknown as Base64Reader).fromBase64;
  if (native) return native(message.b);
  const binary = atob(message.b);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The message's JSON text, whichever way it was carried. */
export function messageText(message: ChannelMessage): string {
  if (typeof message === "string") return message;
  return `${message.p}[${carriedBytes(message).join(",")}]${message.s}`;
}

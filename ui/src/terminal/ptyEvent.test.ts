import shared from "../../../tests/fixtures/pty_event_carriage.json";
import type { CarriedBytes } from "../host/channelMessage";
import { decodePtyEvent } from "./ptyEvent";

const base64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const carried = (bytes: number[]) => ({ p: '{"type":"data","bytes":', b: base64(bytes), s: "}" });

interface SharedCase {
  name: string;
  event: { type: "data"; bytes: number[] } | { type: "exit"; code: number | null };
  carried: string | CarriedBytes;
}

describe("decodePtyEvent", () => {
  // The host's suite checks that it sends exactly these messages for these events.
  it.each((shared.cases as SharedCase[]).map((c) => [c.name, c] as const))(
    "reads %s as the host carries it",
    (_, { event, carried: message }) => {
      const expected =
        event.type === "data" ? { type: "data", bytes: Uint8Array.from(event.bytes) } : event;
      expect(decodePtyEvent(message)).toEqual(expected);
    },
  );

  it("reads a full chunk of 8192 bytes of every value", () => {
    const bytes = Array.from({ length: 8192 }, (_, i) => (i * 7) % 256);
    const event = decodePtyEvent(carried(bytes));
    expect(event.type === "data" && [...event.bytes]).toEqual(bytes);
  });

  it("reads carried data without the engine's own base64 reader", () => {
    const native = (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64;
    (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64 = undefined;
    try {
      const event = decodePtyEvent(carried([1, 200, 255, 0]));
      expect(event.type === "data" && [...event.bytes]).toEqual([1, 200, 255, 0]);
    } finally {
      (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64 = native;
    }
  });

  it.each<[string, string | CarriedBytes]>([
    ["data as decimal text, which the host never sends", '{"type":"data","bytes":[104,105]}'],
    [
      "carried bytes around another text",
      { p: '{"bytes":', b: base64([9, 8]), s: ',"type":"data"}' },
    ],
    [
      "carried bytes that are not base64",
      { p: '{"type":"data","bytes":', b: "not base64!", s: "}" },
    ],
    ["a text that is not JSON", '{"type":"exit","code":0'],
    ["a message of another type", '{"type":"resize"}'],
  ])("refuses %s", (_, message) => {
    expect(() => decodePtyEvent(message)).toThrow();
  });
});

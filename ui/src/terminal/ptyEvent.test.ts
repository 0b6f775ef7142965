import { decodePtyEvent } from "./ptyEvent";

const base64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const carried = (bytes: number[]) => ({ p: '{"type":"data","bytes":', b: base64(bytes), s: "}" });

describe("decodePtyEvent", () => {
  it.each([
    ['{"type":"data","bytes":[104,105]}', [104, 105]],
    ['{"type":"data","bytes":[0,9,10,99,100,255]}', [0, 9, 10, 99, 100, 255]],
    ['{"type":"data","bytes":[7]}', [7]],
    ['{"type":"data","bytes":[]}', []],
    // Other spellings of the same JSON are read as JSON.
    ['{ "type": "data", "bytes": [104, 105] }', [104, 105]],
    ['{"bytes":[1,2],"type":"data"}', [1, 2]],
  ])("reads %s as its bytes", (text, bytes) => {
    const event = decodePtyEvent(text);
    expect(event.type).toBe("data");
    expect(event.type === "data" && event.bytes).toEqual(Uint8Array.from(bytes));
  });

  it("reads a full chunk of 8192 bytes of every value", () => {
    const bytes = Array.from({ length: 8192 }, (_, i) => (i * 7) % 256);
    const event = decodePtyEvent(JSON.stringify({ type: "data", bytes }));
    expect(event.type === "data" && [...event.bytes]).toEqual(bytes);
  });

  it.each([
    ['{"type":"exit","code":0}', 0],
    ['{"type":"exit","code":-1073741510}', -1073741510],
    ['{"type":"exit","code":null}', null],
  ])("reads %s as an exit with its code", (text, code) => {
    expect(decodePtyEvent(text)).toEqual({ type: "exit", code });
  });

  it.each([
    '{"type":"data","bytes":[256]}',
    '{"type":"data","bytes":[1,,2]}',
    '{"type":"data","bytes":[1,]}',
    '{"type":"data","bytes":[-1]}',
    '{"type":"data","bytes":[1.5]}',
    '{"type":"data","bytes":[1]}x',
  ])("leaves %s, which the compact reader refuses, to JSON", (text) => {
    let json: unknown;
    try {
      json = JSON.parse(text);
    } catch {
      expect(() => decodePtyEvent(text)).toThrow();
      return;
    }
    const bytes = (json as { bytes: number[] }).bytes;
    const event = decodePtyEvent(text);
    expect(event.type === "data" && event.bytes).toEqual(Uint8Array.from(bytes));
  });

  it.each([
    [[]],
    [[104, 105]],
    [[0, 10, 27, 127, 128, 255]],
    [Array.from({ length: 8192 }, (_, i) => (i * 7) % 256)],
  ])("reads data carried in base64 as its bytes (%#)", (bytes) => {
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

  it("reads carried bytes around any other text as the JSON they make", () => {
    const event = decodePtyEvent({ p: '{"bytes":', b: base64([9, 8]), s: ',"type":"data"}' });
    expect(event.type === "data" && [...event.bytes]).toEqual([9, 8]);
  });

  it("refuses carried bytes that are not base64", () => {
    expect(() =>
      decodePtyEvent({ p: '{"type":"data","bytes":', b: "not base64!", s: "}" }),
    ).toThrow();
  });
});

import { expect, test } from "vitest";
import fontUrl from "./fonts/paneloom-icons.woff?inline";
import { ICON_GLYPHS } from "./iconGlyphs";

// Reads our icon font the way a browser would: WOFF tables (zlib-compressed when smaller), then the
// Unicode cmap and the glyph outlines it points to.

async function inflate(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Response(bytes as BodyInit).body!.pipeThrough(
    new DecompressionStream("deflate"),
  );
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function woffTables(woff: Uint8Array): Promise<Map<string, DataView>> {
  const view = new DataView(woff.buffer, woff.byteOffset, woff.byteLength);
  expect(String.fromCharCode(...woff.subarray(0, 4))).toBe("wOFF");
  const tables = new Map<string, DataView>();
  for (let i = 0; i < view.getUint16(12); i++) {
    const entry = 44 + i * 20;
    const tag = String.fromCharCode(...woff.subarray(entry, entry + 4));
    const offset = view.getUint32(entry + 4);
    const stored = view.getUint32(entry + 8);
    const length = view.getUint32(entry + 12);
    const raw = woff.subarray(offset, offset + stored);
    const data = stored < length ? await inflate(raw) : raw;
    tables.set(tag, new DataView(data.buffer, data.byteOffset, data.byteLength));
  }
  return tables;
}

/** Code point → glyph id from the Windows Unicode (3, 1) format 4 subtable. */
function unicodeMap(cmap: DataView): Map<number, number> {
  let sub = -1;
  for (let i = 0; i < cmap.getUint16(2); i++) {
    const record = 4 + i * 8;
    if (cmap.getUint16(record) === 3 && cmap.getUint16(record + 2) === 1) {
      sub = cmap.getUint32(record + 4);
    }
  }
  expect(sub).toBeGreaterThan(0);
  expect(cmap.getUint16(sub)).toBe(4);
  const segments = cmap.getUint16(sub + 6) / 2;
  const ends = sub + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const rangeOffsets = deltas + segments * 2;
  const map = new Map<number, number>();
  for (let s = 0; s < segments; s++) {
    const end = cmap.getUint16(ends + s * 2);
    const start = cmap.getUint16(starts + s * 2);
    const delta = cmap.getInt16(deltas + s * 2);
    const rangeOffset = cmap.getUint16(rangeOffsets + s * 2);
    for (let code = start; code <= end && code !== 0xffff; code++) {
      const glyph =
        rangeOffset === 0
          ? (code + delta) & 0xffff
          : cmap.getUint16(rangeOffsets + s * 2 + rangeOffset + (code - start) * 2);
      if (glyph !== 0) map.set(code, glyph);
    }
  }
  return map;
}

function contourCount(tables: Map<string, DataView>, glyph: number): number {
  const longOffsets = tables.get("head")!.getInt16(50) === 1;
  const loca = tables.get("loca")!;
  const at = (i: number) => (longOffsets ? loca.getUint32(i * 4) : loca.getUint16(i * 2) * 2);
  if (at(glyph + 1) === at(glyph)) return 0;
  return tables.get("glyf")!.getInt16(at(glyph));
}

const usedCodePoints = Object.values(ICON_GLYPHS)
  .map((glyph) => glyph.codePointAt(0)!)
  .sort((a, b) => a - b);

test("our_icon_font_draws_exactly_the_glyphs_the_buttons_use", async () => {
  const base64 = fontUrl.slice(fontUrl.indexOf(",") + 1);
  const tables = await woffTables(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
  const map = unicodeMap(tables.get("cmap")!);
  expect([...map.keys()].sort((a, b) => a - b)).toEqual(usedCodePoints);
  expect(usedCodePoints).toEqual([0xe70d, 0xe710, 0xe8bb, 0xe921, 0xe922, 0xe923]);
  for (const glyph of map.values()) expect(contourCount(tables, glyph)).toBeGreaterThan(0);
});

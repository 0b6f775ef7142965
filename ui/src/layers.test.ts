/// <reference types="vite/client" />
// The interface's folders are layers: a file imports only from its own folder or from a lower layer,
// so nothing low depends on what is drawn above it. Tests and the test support may import anything.

/** Lowest first; folders of one rank do not import each other. "" is the entry beside the folders. */
const LAYERS: ReadonlyArray<readonly [rank: number, folder: string, holds: string]> = [
  [0, "model", "the stores, pane trees, profiles, settings files and texts; the host it is handed"],
  [0, "styles", "the stylesheets and the icon glyph table"],
  [1, "host", "the one way to the window shell: commands, channels, window operations"],
  [2, "terminal", "the panes' terminals, their sessions and how a view shows one"],
  [3, "keyboard", "the shortcuts and where the keys go"],
  [4, "views", "the React components"],
  [5, "", "main.tsx, which starts it all"],
];

const rankOf = new Map(LAYERS.map(([rank, folder]) => [folder, rank]));

const sources = import.meta.glob<string>(["./**/*.ts", "./**/*.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
});

const isTestOnly = (path: string) =>
  /\.(test|bench)\.tsx?$/.test(path) || path.startsWith("test/") || path.endsWith(".d.ts");

/** The folder under src/ that a path (relative to src/, no leading "./") sits in; "" at the top. */
const folderOf = (path: string) => (path.includes("/") ? path.slice(0, path.indexOf("/")) : "");

/** The relative specifiers a source imports (static, side-effect and dynamic), comments left out. */
function importedPaths(source: string): string[] {
  const code = source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  const found: string[] = [];
  for (const match of code.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*["']([^"']+)["']/g)) {
    if (match[1].startsWith(".")) found.push(match[1]);
  }
  return found;
}

/** `specifier` as imported by the file at `path`, relative to src/. */
function resolve(path: string, specifier: string): string {
  const parts = path.split("/").slice(0, -1);
  for (const part of specifier.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.join("/");
}

/** Every import of a product file that reaches a higher layer, a layer's peer or the test support. */
function layerFaults(files: Readonly<Record<string, string>>): string[] {
  const faults: string[] = [];
  for (const [path, source] of Object.entries(files)) {
    if (isTestOnly(path)) continue;
    const from = folderOf(path);
    const fromRank = rankOf.get(from);
    if (fromRank === undefined) {
      faults.push(`${path}: its folder "${from}" has no place in the layer table`);
      continue;
    }
    for (const specifier of importedPaths(source)) {
      const target = resolve(path, specifier);
      // "../host" names the folder (its index), not a file at the top.
      const to = rankOf.has(target) ? target : folderOf(target);
      if (to === from) continue;
      const toRank = to === "test" ? undefined : rankOf.get(to);
      if (toRank === undefined || toRank >= fromRank) {
        faults.push(`${path} imports "${specifier}" (${to || "the top"}, above or beside ${from})`);
      }
    }
  }
  return faults;
}

const relative = (key: string) => key.replace(/^\.\//, "");

test("no_file_imports_from_a_higher_layer_or_a_peer_folder", () => {
  const files = Object.fromEntries(Object.entries(sources).map(([k, v]) => [relative(k), v]));
  expect(Object.keys(files)).toContain("keyboard/shortcuts.ts");
  expect(layerFaults(files)).toEqual([]);
});

test.each<[string, Record<string, string>, number]>([
  ["a lower folder importing a higher one", { "model/a.ts": 'import { x } from "../views/b";' }, 1],
  [
    "an import spread over lines",
    { "terminal/a.ts": 'import {\n  a,\n  b,\n} from "../keyboard/c";' },
    1,
  ],
  ["a dynamic import upwards", { "model/a.ts": 'const m = await import("../host/x");' }, 1],
  [
    "an upward import of a folder's index",
    { "model/a.ts": 'import { invoke } from "../host";' },
    1,
  ],
  ["a side-effect import of a peer", { "model/a.ts": 'import "../styles/x.css";' }, 1],
  [
    "product code on the test support",
    { "views/a.ts": 'import { f } from "../test/fakeHost";' },
    1,
  ],
  ["a folder the table lacks", { "widgets/a.ts": 'import { x } from "../model/y";' }, 1],
  [
    "imports downwards, within the folder and of packages",
    {
      "views/drag/a.ts": 'import { x } from "../../model/y";\nimport { z } from "./z";',
      "keyboard/a.ts": 'import { t } from "../terminal/t";\nimport { useStore } from "zustand";',
      "main.tsx": 'import { AppRoot } from "./views/AppRoot";',
      "host/b.ts": 'import type { ModelHost } from "../model/hostPort";',
    },
    0,
  ],
  [
    "an upward import in a test or a comment",
    {
      "model/a.test.ts": 'import { v } from "../views/v";',
      "model/b.ts": '// import { v } from "../views/v";\n/* from "../views/v" */',
    },
    0,
  ],
])("the check finds %s", (_, files, count) => {
  expect(layerFaults(files)).toHaveLength(count);
});

/// <reference types="vite/client" />
// The interface's folders are layers: a file imports only from its own folder or from a lower layer,
// so nothing low depends on what is drawn above it. Beside the layers, the model stays vanilla (no
// React, no zustand React binding) and free of side effects on import, and the session protocol
// stays apart from the page. Tests and the test support may import anything.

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

const withoutComments = (source: string) =>
  source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");

/** Every specifier a source imports (static, side-effect and dynamic), comments left out. */
function importedSpecifiers(source: string): string[] {
  const code = withoutComments(source);
  return [...code.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*["']([^"']+)["']/g)].map((m) => m[1]);
}

/** The relative specifiers a source imports. */
const importedPaths = (source: string) =>
  importedSpecifiers(source).filter((specifier) => specifier.startsWith("."));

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

/** Packages the model may not import: React, and zustand's React binding (its vanilla store is fine). */
const REACT_PACKAGE = /^(react|react-dom|zustand|zustand\/react)(\/|$)/;
const VANILLA_ZUSTAND = /^zustand\/(vanilla|middleware)(\/|$)/;

/** The terminal modules that run without a page, as xterm.js keeps `common/` apart from `browser/`. */
const PAGE_FREE = new Set([
  "terminal/paneSession.ts",
  "terminal/ptyEvent.ts",
  "terminal/sessionLines.ts",
  "terminal/startupText.ts",
]);
const PAGE_GLOBAL = /\b(document|window|HTML\w*Element|ShadowRoot)\b/;

/** A model file on React, or a page-free module on the page: on a package of it, a module bound to it, or its globals. */
function ruleFaults(files: Readonly<Record<string, string>>): string[] {
  const faults: string[] = [];
  for (const [path, source] of Object.entries(files)) {
    if (isTestOnly(path)) continue;
    const specifiers = importedSpecifiers(source);
    if (folderOf(path) === "model") {
      for (const specifier of specifiers) {
        if (REACT_PACKAGE.test(specifier) && !VANILLA_ZUSTAND.test(specifier)) {
          faults.push(`${path} imports "${specifier}": the model holds vanilla stores only`);
        }
      }
    }
    if (!PAGE_FREE.has(path)) continue;
    for (const specifier of specifiers) {
      const target = specifier.startsWith(".") ? resolve(path, specifier) : null;
      const boundSibling =
        target !== null && folderOf(target) === "terminal" && !PAGE_FREE.has(`${target}.ts`);
      if (boundSibling || /^(@xterm|react)/.test(specifier)) {
        faults.push(`${path} imports "${specifier}", which is bound to the page`);
      }
    }
    const global = withoutComments(source).match(PAGE_GLOBAL);
    if (global) faults.push(`${path} uses the page's "${global[0]}"`);
  }
  return faults;
}

const relative = (key: string) => key.replace(/^\.\//, "");

test("no_file_imports_from_a_higher_layer_or_a_peer_folder", () => {
  const files = Object.fromEntries(Object.entries(sources).map(([k, v]) => [relative(k), v]));
  expect(Object.keys(files)).toContain("keyboard/shortcuts.ts");
  expect(layerFaults(files)).toEqual([]);
});

test("the_model_is_vanilla_and_the_session_protocol_is_free_of_the_page", () => {
  const files = Object.fromEntries(Object.entries(sources).map(([k, v]) => [relative(k), v]));
  for (const path of PAGE_FREE) expect(Object.keys(files)).toContain(path);
  expect(ruleFaults(files)).toEqual([]);
});

const modelModules = import.meta.glob(["./model/**/*.ts", "!./model/**/*.test.ts"]);

test("importing_the_model_installs_nothing_on_the_page_and_starts_nothing", async () => {
  vi.resetModules();
  const windowKeys = Object.keys(window);
  const documentKeys = Object.keys(document);
  const listening = vi.spyOn(EventTarget.prototype, "addEventListener");
  const timers = vi.spyOn(globalThis, "setTimeout");
  expect(Object.keys(modelModules)).toContain("./model/workspaceStore.ts");
  for (const load of Object.values(modelModules)) await load();
  expect(Object.keys(window)).toEqual(windowKeys);
  expect(Object.keys(document)).toEqual(documentKeys);
  expect(listening).not.toHaveBeenCalled();
  expect(timers).not.toHaveBeenCalled();
  vi.restoreAllMocks();
});

test.each<[string, Record<string, string>, number]>([
  ["a model file on React", { "model/a.ts": 'import { useCallback } from "react";' }, 1],
  [
    "a model file on zustand's React binding",
    { "model/a.ts": 'import { useStore } from "zustand";' },
    1,
  ],
  [
    "the session protocol on the emulator or a module bound to the page",
    {
      "terminal/paneSession.ts":
        'import type { Terminal } from "@xterm/xterm";\nimport { fitAll } from "./fitBatch";',
    },
    2,
  ],
  [
    "the session protocol on the page's globals",
    { "terminal/paneSession.ts": "document.body;" },
    1,
  ],
  [
    "vanilla stores, and page-free modules on their own kind, the host and the model",
    {
      "model/a.ts": 'import { createStore } from "zustand/vanilla";',
      "terminal/paneSession.ts":
        'import { invoke } from "../host";\nimport { decodePtyEvent } from "./ptyEvent";\n// document',
      "terminal/emulator.ts": 'import { Terminal } from "@xterm/xterm";',
      "views/a.ts": 'import { useStore } from "zustand";',
    },
    0,
  ],
])("the rule check finds %s", (_, files, count) => {
  expect(ruleFaults(files)).toHaveLength(count);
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

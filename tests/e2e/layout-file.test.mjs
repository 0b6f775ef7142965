// A hand-edited "workspace.json" that names one pane twice, in the real window: the window still draws
// its title bar and window buttons and every pane, each with its own shell, and the file is written
// back with ids of their own, so the next start is a clean one.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe } from "node:test";
import { paneViews } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";

const TWICE = "0a1fa000-0000-4000-8000-00000000000a";
const PATIENT_MS = 90000;
const patiently = (condition, message) => waitFor(condition, { timeout: PATIENT_MS, message });

const leaf = (title) => ({ kind: "leaf", id: TWICE, profileId: "pwsh", title });

describe("a layout file that names one pane twice", () => {
  it("draws the title bar, both panes of the split and the pane of the other tab, and rewrites the ids", async () => {
    const folders = freshFolders();
    const folder = join(folders.config, "com.tavic.paneloom");
    mkdirSync(folder, { recursive: true });
    const file = join(folder, "workspace.json");
    const split = {
      kind: "split",
      id: "split-1",
      direction: "row",
      sizes: [50, 50],
      children: [leaf("left"), leaf("right")],
    };
    writeFileSync(
      file,
      JSON.stringify({
        schemaVersion: 1,
        activeTabId: "one",
        tabs: [
          { id: "one", title: "one", activeLeafId: TWICE, tree: split },
          { id: "two", title: "two", activeLeafId: TWICE, tree: leaf("other") },
        ],
      }),
    );
    const app = await startApp({ folders });
    try {
      const drawn = await patiently(async () => {
        const panes = await paneViews(app);
        return panes.length === 2 && panes.every((pane) => /\S/.test(pane.screen)) && panes;
      }, "both panes of the split, each with its shell's prompt");
      assert.deepEqual(
        drawn.map((pane) => pane.title),
        ["left", "right"],
      );
      const chrome = await app.run(() => ({
        tabs: [...document.querySelectorAll(".tab-title")].map((t) => t.textContent),
        buttons: document.querySelectorAll(".win-controls .wc").length,
        panes: document.querySelectorAll(".pane").length,
      }));
      assert.deepEqual(chrome, { tabs: ["one", "two"], buttons: 3, panes: 3 });
      // Written back with every pane named once; the first keeps its id.
      const ids = await patiently(() => {
        const text = readFileSync(file, "utf8");
        if (!text.includes("\n")) return null;
        return [...text.matchAll(/"kind": "leaf",\s*"id": "([^"]+)"/g)].map((m) => m[1]);
      }, "the layout to be saved");
      assert.equal(ids.length, 3);
      assert.equal(new Set(ids).size, 3, `ids ${ids}`);
      assert.equal(ids[0], TWICE);
    } finally {
      await app.endAndRemoveFolders();
    }
  });
});

// Split, new tab and rename in the Windows program: the workspace and the profiles written in the
// prefix's Roaming AppData, and a second start that draws the same layout again.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { readSettings, startProgram } from "./lib/program.mjs";
import {
  layoutOf,
  pressInPane,
  renameTab,
  typeInto,
  waitForPaneText,
} from "./lib/page.mjs";

function leaves(node) {
  return node.kind === "leaf" ? [node] : node.children.flatMap(leaves);
}

describe("the Windows program's settings files", () => {
  it("types into the shell and draws what it answers", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    await typeInto(view, "héllo wörld\r");
    await waitForPaneText(view, /\[got:héllo wörld\]/);
  });

  it("writes workspace.json and profiles.json in Roaming AppData and restores the layout at the next start", async () => {
    const first = await startProgram();
    const view = await first.page();
    await waitForPaneText(view, /\[ready\]/);
    await pressInPane(view, "Alt+Shift+Equal");
    await waitFor(async () => (await layoutOf(view)).panes === 2, {
      message: "the split's second pane",
    });
    await renameTab(view, 0, "build");
    await pressInPane(view, "Control+Shift+KeyT");
    await waitFor(async () => (await layoutOf(view)).tabs.length === 2, {
      message: "a second tab",
    });

    const saved = await waitFor(
      () => {
        const workspace = readSettings(first.prefix, "workspace.json");
        return (
          workspace?.tabs?.length === 2 &&
          workspace.tabs[0].title === "build" &&
          workspace
        );
      },
      {
        timeout: 30000,
        message: "workspace.json with both tabs, the first renamed",
      },
    );
    assert.equal(leaves(saved.tabs[0].tree).length, 2);
    assert.equal(leaves(saved.tabs[1].tree).length, 1);
    assert.equal(saved.activeTabId, saved.tabs[1].id);
    const profiles = await waitFor(
      () => readSettings(first.prefix, "profiles.json"),
      {
        message: "profiles.json",
      },
    );
    assert.ok(
      JSON.stringify(profiles).includes("pwsh"),
      "the detected PowerShell is among the profiles",
    );
    assert.deepEqual(await first.end(), []);

    const second = await startProgram({ place: first.place });
    const again = await second.page();
    await waitFor(async () => (await layoutOf(again)).tabs.length === 2, {
      message: "both tabs again",
    });
    assert.deepEqual(
      (await layoutOf(again)).tabs.map((title) => title.includes("build")),
      [true, false],
    );
    await again.page.locator(".tab").nth(0).click();
    await waitFor(async () => (await layoutOf(again)).panes === 2, {
      message: "the first tab's two panes",
    });
    assert.deepEqual(await second.endAndRemove(), []);
  });
});

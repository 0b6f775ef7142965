// Many panes changing size at once, with real keys and a real window resize: after a font-size step,
// a resize of the window and a switch to a tab hidden meanwhile, every pane's terminal fills its box
// and its shell's terminal has the size drawn. Splits with real keys stop at the split floor: no pane
// ends smaller than its header over a terminal of 2 rows by 10 columns.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import {
  drawnSizes,
  fitsItsBox,
  paneTree,
  shellTerminalSizes,
  shownPaneSizes,
  writeWorkspace,
} from "./lib/panes.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

async function mainWindow() {
  const [id] = await waitFor(
    () => x11.windowIds().length > 0 && x11.windowIds(),
    { message: "the window" },
  );
  return id;
}

/** Whether every size of `drawn` is among `shells` (each shell counted once). */
function amongShells(drawn, shells) {
  const left = [...shells];
  return drawn.every((size) => {
    const index = left.indexOf(size);
    if (index >= 0) left.splice(index, 1);
    return index >= 0;
  });
}

/**
 * Waits until the shown tab has `count` started panes, each drawing what fills its box (at
 * `fontSize` when given) and each size also its shell's; fails showing the panes that do not.
 */
async function waitForFittedPanes(app, count, { fontSize, what }) {
  let panes = [];
  let shells = [];
  try {
    await waitFor(
      async () => {
        panes = await shownPaneSizes(app);
        if (panes.length !== count || panes.some((pane) => pane.booting))
          return false;
        if (fontSize && panes.some((pane) => pane.fontSize !== fontSize))
          return false;
        if (!panes.every(fitsItsBox)) return false;
        shells = shellTerminalSizes(app.pid);
        return amongShells(drawnSizes(panes), shells);
      },
      { timeout: 120_000, interval: 200, message: what },
    );
  } catch (error) {
    const wrong = panes.filter((pane) => !fitsItsBox(pane));
    error.message += `\n${wrong.length} of ${panes.length} panes do not fit: ${JSON.stringify(wrong.slice(0, 3))}\ndrawn ${drawnSizes(panes)}\nshells ${shells}`;
    throw error;
  }
  return panes;
}

describe("many panes changing size at once", () => {
  const shown = 24;
  const hidden = 6;
  let app;
  before(async () => {
    const folders = freshFolders();
    writeWorkspace(folders, [paneTree(shown), paneTree(hidden)]);
    app = await startApp({ folders });
  });
  after(async () => {
    await app.end();
    app.removeFolders();
  });

  it(
    "after a font step, a window resize and a tab switch every pane fits its box",
    { timeout: 600_000 },
    async () => {
      const id = await mainWindow();
      const [first] = await waitForFittedPanes(app, shown, {
        what: `${shown} panes to start and fit`,
      });
      const larger = `${parseFloat(first.fontSize) + 1}px`;

      x11.key("ctrl+equal");
      const stepped = await waitForFittedPanes(app, shown, {
        fontSize: larger,
        what: "every pane to fit at the larger font",
      });

      const { width, height } = x11.geometry(id);
      x11.resize(id, Math.round(width * 0.75), Math.round(height * 0.8));
      const resized = await waitForFittedPanes(app, shown, {
        fontSize: larger,
        what: "every pane to fit the smaller window",
      });
      assert.ok(
        resized.every((pane, i) => pane.box.width < stepped[i].box.width),
        "the window resize made every pane narrower",
      );

      x11.key("ctrl+Tab");
      await waitForFittedPanes(app, hidden, {
        fontSize: larger,
        what: "the panes of the tab hidden meanwhile to fit at the larger font",
      });
    },
  );
});

describe("the split floor", () => {
  let app;
  before(async () => {
    app = await startApp();
    await mainWindow();
    await waitForFittedPanes(app, 1, { what: "the first pane" });
  });
  after(async () => {
    await app.end();
    app.removeFolders();
  });

  const paneCount = () =>
    app.run(
      () => document.querySelectorAll(".pane-wrap:not(.hidden) .pane").length,
    );

  it(
    "alternating splits stop before a pane gets too small and leave every pane its rows and columns",
    { timeout: 300_000 },
    async () => {
      let refused = 0;
      for (let press = 0; press < 20 && refused < 2; press++) {
        const before = await paneCount();
        x11.key(press % 2 ? "alt+shift+minus" : "alt+shift+equal");
        // A split shows its pane at once; a refused one changes nothing.
        const split = await waitFor(
          async () => (await paneCount()) === before + 1,
          { timeout: 3000, message: `split ${press + 1}` },
        ).catch(() => false);
        if (!split) refused++;
        else refused = 0;
      }
      const panes = await waitForFittedPanes(app, await paneCount(), {
        what: "every pane to fit after the splits",
      });
      assert.equal(refused, 2, "both last splits were refused");
      assert.ok(panes.length > 4, `${panes.length} panes were made`);
      for (const pane of panes) {
        assert.ok(
          pane.drawn.rows >= 2 && pane.drawn.cols >= 10,
          `a pane of ${pane.drawn.rows} rows by ${pane.drawn.cols} columns`,
        );
        assert.ok(pane.header > 0, "its header is shown");
      }
      const focused = await app.run(
        () => document.querySelectorAll(".pane.focused").length,
      );
      assert.equal(focused, 1, "the active pane is shown with its ring");
    },
  );
});

// How long the page is blocked when many panes change size at once: for 1, 10 and 40 panes in one tab
// (restored from "workspace.json"), a font-size step with Ctrl+= and a window resize, both as real X
// input. Prints the page's longest task, its longest gap between frames, the time until every pane
// fits its box, and how many do. Run it through scripts/bench/pane_layout; it asserts nothing.
import { parseArgs } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { freshFolders, startApp } from "../../tests/e2e/lib/app.mjs";
import {
  fitsItsBox,
  paneTree,
  readShownPaneSizes,
  writeWorkspace,
} from "../../tests/e2e/lib/panes.mjs";
import { waitFor } from "../../tests/e2e/lib/wait.mjs";
import * as x11 from "../../tests/e2e/lib/x11.mjs";

const { values: options } = parseArgs({
  options: {
    panes: { type: "string", default: "1,10,40" },
    // Further tabs, each with as many panes, hidden behind the measured one.
    "hidden-tabs": { type: "string", default: "0" },
  },
});
const counts = options.panes.split(",").map(Number);
const hiddenTabs = Number(options["hidden-tabs"]);
const log = (text) => process.stderr.write(`${text}\n`);

// In the page: the longest task (from "longtask" entries where the engine has them, else the longest
// wait of a 0 ms timer chain, which the thread serves between tasks) and the longest gap between frames.
// What the bench's own reads of the panes take is left out of both.
function installProbe() {
  const probe = {
    longtaskEntries:
      PerformanceObserver.supportedEntryTypes?.includes("longtask") ?? false,
    reset() {
      probe.longtask = 0;
      probe.timerGap = 0;
      probe.frameGap = 0;
      probe.lastTimer = probe.lastFrame = performance.now();
      probe.readSinceTimer = probe.readSinceFrame = 0;
    },
  };
  probe.reset();
  if (probe.longtaskEntries)
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        probe.longtask = Math.max(probe.longtask, entry.duration);
    }).observe({ type: "longtask" });
  const tick = () => {
    const now = performance.now();
    probe.timerGap = Math.max(
      probe.timerGap,
      now - probe.lastTimer - probe.readSinceTimer,
    );
    probe.lastTimer = now;
    probe.readSinceTimer = 0;
    setTimeout(tick, 0);
  };
  const frame = (now) => {
    probe.frameGap = Math.max(
      probe.frameGap,
      now - probe.lastFrame - probe.readSinceFrame,
    );
    probe.lastFrame = now;
    probe.readSinceFrame = 0;
    requestAnimationFrame(frame);
  };
  setTimeout(tick, 0);
  requestAnimationFrame(frame);
  window.__paneLayoutProbe = probe;
  return probe.longtaskEntries;
}

function readProbe(app) {
  return app.run(() => {
    const { longtask, timerGap, frameGap } = window.__paneLayoutProbe;
    return { longtask, timerGap, frameGap };
  });
}

/**
 * The shown panes' sizes (see `shownPaneSizes`). The layout the page has pending is made first and
 * counts; what the reads take after it is the bench's own and is left out of the probe's figures.
 */
function shownPaneSizes(app) {
  return app.run(`
    document.body.offsetHeight;
    const start = performance.now();
    try {
      return (${readShownPaneSizes})();
    } finally {
      const probe = window.__paneLayoutProbe;
      if (probe) {
        probe.readSinceTimer += performance.now() - start;
        probe.readSinceFrame += performance.now() - start;
      }
    }`);
}

/**
 * Waits until the page has been quiet (no task over 30 ms) for a second, so that what a start or an
 * earlier step left to do is not counted in the next one; gives up after 30 s and says so.
 */
async function settle(app) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    await app.run(() => window.__paneLayoutProbe.reset());
    await sleep(1000);
    const { timerGap } = await readProbe(app);
    if (timerGap < 30) return;
    if (Date.now() > deadline) {
      log(
        `  the page did not settle: a ${timerGap.toFixed(0)} ms task in the last second`,
      );
      return;
    }
  }
}

const allFit = (panes) => panes.length > 0 && panes.every(fitsItsBox);

/**
 * Runs `act` (real input) once the page is quiet, waits until every pane fits its box at `fontSize`,
 * and reads the probe.
 */
async function measure(app, act, fontSize) {
  await settle(app);
  await app.run(() => window.__paneLayoutProbe.reset());
  const start = Date.now();
  act();
  let panes = [];
  try {
    await waitFor(
      async () => {
        panes = await shownPaneSizes(app);
        return (
          panes.every((pane) => pane.fontSize === fontSize) && allFit(panes)
        );
      },
      { timeout: 120_000, interval: 100, message: "every pane to fit its box" },
    );
  } catch (error) {
    log(`  ${error.message}`);
  }
  const settled = Date.now() - start;
  // Late work (a second round of fits, observers) still counts.
  await sleep(1000);
  const figures = await readProbe(app);
  return {
    ...figures,
    settled,
    fitting: `${panes.filter(fitsItsBox).length}/${panes.length}`,
  };
}

async function mainWindow() {
  const [id] = await waitFor(
    () => x11.windowIds().length > 0 && x11.windowIds(),
    { message: "the window" },
  );
  return id;
}

async function runCase(count) {
  const folders = freshFolders();
  writeWorkspace(folders, [
    paneTree(count),
    ...Array.from({ length: hiddenTabs }, () => paneTree(count)),
  ]);
  const app = await startApp({ folders });
  try {
    const id = await mainWindow();
    await waitFor(
      async () => {
        const panes = await shownPaneSizes(app);
        return (
          panes.length === count &&
          panes.every((pane) => !pane.booting) &&
          allFit(panes)
        );
      },
      { timeout: 120_000, message: `${count} panes to start and fit` },
    );
    const longtaskEntries = await app.run(installProbe);
    const [{ fontSize }] = await shownPaneSizes(app);
    const larger = `${parseFloat(fontSize) + 1}px`;
    const font = await measure(app, () => x11.key("ctrl+equal"), larger);
    const { width, height } = x11.geometry(id);
    const resize = await measure(
      app,
      () => x11.resize(id, Math.round(width * 0.8), Math.round(height * 0.8)),
      larger,
    );
    return { count, longtaskEntries, font, resize };
  } finally {
    await app.end();
    app.removeFolders();
  }
}

const ms = (value) => value.toFixed(0).padStart(7);
const results = [];
for (const count of counts) {
  log(`${count} panes…`);
  results.push(await runCase(count));
}
console.log(
  `longtask entries in this engine: ${results[0].longtaskEntries ? "yes" : "no (a 0 ms timer chain measures the tasks)"}`,
);
if (hiddenTabs) console.log(`${hiddenTabs} more tabs of as many panes, hidden`);
console.log(
  "| panes | step | longest task ms | longest frame gap ms | all fit after ms | fitting |",
);
console.log("| ---: | --- | ---: | ---: | ---: | ---: |");
for (const { count, longtaskEntries, font, resize } of results)
  for (const [step, figures] of [
    ["Ctrl+=", font],
    ["window resize", resize],
  ])
    console.log(
      `| ${count} | ${step} | ${ms(longtaskEntries ? figures.longtask : figures.timerGap)} | ${ms(figures.frameGap)} | ${ms(figures.settled)} | ${figures.fitting} |`,
    );

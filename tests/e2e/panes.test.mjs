// A pane's terminal in the real window: typing reaches the shell and its echo is drawn, exits keep or
// close the pane, the key after an exit restarts it, right-click copies and pastes, a layout of thirteen
// nested splits stays quick and tiles the tab, a profile edited in the profile manager reaches
// "profiles.json", and a crashed web process leaves nothing of its page's sessions running.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { Origin } from "selenium-webdriver";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import {
  fitsItsBox,
  paneTree,
  shownPaneSizes,
  writeWorkspace,
} from "./lib/panes.mjs";
import { processTable, read, treeOf } from "./lib/processes.mjs";
import { waitFor } from "./lib/wait.mjs";

/** The drawn rows of every pane of the active tab, in the panes' order. */
function screens(app) {
  return app.run(() =>
    [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].map(
      (pane) =>
        pane
          .querySelector(".terminal-surface")
          ?.shadowRoot.querySelector(".xterm-rows")?.innerText ?? "",
    ),
  );
}

async function screenOf(app, index = 0) {
  return (await screens(app))[index] ?? "";
}

/** Waits until the pane's screen matches; resolves with the screen text, or fails showing the last one. */
async function waitForScreen(app, pattern, { index = 0, message } = {}) {
  let text = "";
  try {
    return await waitFor(
      async () => {
        text = await screenOf(app, index);
        return pattern.test(text) && text;
      },
      { message: message ?? `pane ${index} to show ${pattern}` },
    );
  } catch (error) {
    error.message += `\n--- pane ${index} showed ---\n${text}`;
    throw error;
  }
}

/** Keys to the element that has the keyboard focus, as a user types them. */
async function type(app, text) {
  await app.driver.actions().sendKeys(text).perform();
}

/** Waits for the pane's start-up to end, with the keyboard focus in its terminal. */
async function startedPane(app, index = 0) {
  await waitFor(
    () =>
      app.run((i) => {
        const pane = document.querySelectorAll(".pane-wrap:not(.hidden) .pane")[
          i
        ];
        const terminal = pane?.querySelector(".terminal-surface")?.shadowRoot;
        const textarea = terminal?.querySelector(".xterm-helper-textarea");
        return (
          Boolean(textarea) &&
          !pane.querySelector(".terminal-booting") &&
          terminal.activeElement === textarea
        );
      }, index),
    { message: `pane ${index} to start with the keyboard focus` },
  );
}

/** Waits for the pane's shell to be started and drawn, with the keyboard focus in its terminal. */
async function readyPane(app, index = 0) {
  await startedPane(app, index);
  // The prompt: any text drawn by the shell.
  await waitForScreen(app, /\S/, { index, message: `pane ${index}'s prompt` });
}

/** The active pane split with Alt+Shift and `key` ("=": a pane to the right, "-": one below). */
async function splitActivePane(app, key) {
  await app.driver
    .actions()
    .keyDown("\uE00A")
    .keyDown("\uE008")
    .sendKeys(key)
    .keyUp("\uE008")
    .keyUp("\uE00A")
    .perform();
}

/** The pane boxes of the active tab and the box of the tab's pane area, in CSS pixels. */
function paneBoxes(app) {
  return app.run(() => {
    const box = (element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { left, top, right, bottom };
    };
    const tab = document.querySelector(".pane-wrap:not(.hidden)");
    return {
      tab: box(tab),
      panes: [...tab.querySelectorAll(".pane")].map(box),
    };
  });
}

/** The app's web engine processes. */
function webProcesses(app) {
  const table = processTable();
  return treeOf([app.pid], table).filter(
    (pid) => table.get(pid).comm === "WebKitWebProces",
  );
}

/** The web process started with the variables the window sets for it. */
function assertTuned(pid) {
  const environment = readFileSync(`/proc/${pid}/environ`, "latin1").split(
    "\0",
  );
  assert.ok(
    environment.includes("JSC_forceRAMSize=536870912"),
    "the engine's heap size",
  );
  assert.ok(
    environment.includes("WEBKIT_SKIA_ENABLE_CPU_RENDERING=1"),
    "painting on the processor",
  );
}

/** A fresh app with its first pane ready. */
async function startReadyApp() {
  const app = await startApp();
  await readyPane(app);
  return app;
}

async function endApp(app) {
  await app.end();
  app.removeFolders();
}

describe("terminal sessions in the window", () => {
  let app;
  before(async () => (app = await startReadyApp()));
  after(() => endApp(app));

  it("typed keys reach the shell and its answer is drawn", async () => {
    await type(app, "echo sum-$((6*7))\n");
    const text = await waitForScreen(app, /^sum-42$/m);
    assert.match(
      text,
      /echo sum-\$\(\(6\*7\)\)/,
      "the shell echoed the typed line",
    );
  });

  it("the shell does not inherit what the window sets for its web engine", async () => {
    await type(
      app,
      'echo "engine-[${JSC_forceRAMSize-none}|${WEBKIT_SKIA_ENABLE_CPU_RENDERING-none}]"\n',
    );
    await waitForScreen(app, /^engine-\[none\|none\]$/m);
  });

  it("the web engine's own processes start with what the window sets for them", () => {
    const engines = webProcesses(app);
    assert.notEqual(
      engines.length,
      0,
      "the window's web process runs below it",
    );
    for (const pid of engines) assertTuned(pid);
  });

  it("an exit with an error code shows the grey line and the next key restarts the pane", async () => {
    await type(app, "clear; exit 3\n");
    await waitForScreen(
      app,
      /\[process exited with code 3\] press any key to restart/,
    );
    const grey = await app.run(() =>
      [...document.querySelectorAll(".terminal-surface")]
        .flatMap((surface) => [
          ...surface.shadowRoot.querySelectorAll(".xterm-rows span"),
        ])
        .filter((span) => span.textContent.includes("process exited"))
        .every((span) => span.classList.contains("xterm-fg-8")),
    );
    assert.equal(grey, true, "the exit line is drawn in bright black");

    await type(app, "z");
    await waitFor(
      async () => !(await screenOf(app)).includes("process exited"),
      {
        message: "a fresh terminal after the key",
      },
    );
    await readyPane(app);
    await type(app, "echo fresh-$((1+1))\n");
    const text = await waitForScreen(app, /^fresh-2$/m);
    assert.doesNotMatch(
      text,
      /zecho/,
      "the restarting key never reached the new shell",
    );
  });

  it("a clean exit closes the pane and leaves the others", async () => {
    await splitActivePane(app, "=");
    await waitFor(async () => (await screens(app)).length === 2, {
      message: "a second pane",
    });
    await readyPane(app, 1);
    await type(app, "exit\n");
    await waitFor(async () => (await screens(app)).length === 1, {
      message: "the exited pane to close",
    });
    assert.ok(
      await app.run(
        () =>
          document
            .querySelector(".pane .terminal-surface")
            ?.shadowRoot.querySelector(".xterm-rows") != null,
      ),
    );
  });

  it("right-click copies the selection, then pastes it as typed input", async () => {
    await app.run(() =>
      document
        .querySelector(".pane .terminal-surface")
        .shadowRoot.querySelector(".xterm-helper-textarea")
        .focus(),
    );
    await type(app, "clear; echo zebra7\n");
    await waitForScreen(app, /^zebra7$/m);
    const word = await app.run(() => {
      const row = [
        ...document
          .querySelector(".pane .terminal-surface")
          .shadowRoot.querySelectorAll(".xterm-rows > div"),
      ].find((r) => r.textContent.trim() === "zebra7");
      const rect = row.getBoundingClientRect();
      return {
        x: Math.round(rect.left + 12),
        y: Math.round(rect.top + rect.height / 2),
      };
    });
    const pointer = () =>
      app.driver
        .actions()
        .move({ x: word.x, y: word.y, origin: Origin.VIEWPORT });
    const selected = () =>
      app.run(
        () =>
          document
            .querySelector(".pane .terminal-surface")
            ?.shadowRoot.querySelector(".xterm-selection")?.childElementCount ??
          0,
      );
    await pointer().doubleClick().perform();
    await waitFor(async () => (await selected()) > 0, {
      message: "the word to be selected",
    });
    await pointer().contextClick().perform();
    await waitFor(async () => (await selected()) === 0, {
      message: "the copied selection to be cleared",
    });
    // Without a selection the right-click pastes: the word lands after the prompt as typed input.
    await pointer().contextClick().perform();
    await waitForScreen(app, /\S ?zebra7\s*$/, {
      message: "the pasted word after the prompt",
    });
    await type(app, "-pasted");
    await waitForScreen(app, /zebra7-pasted\s*$/);
    await type(app, "\uE007");
    await waitForScreen(app, /zebra7-pasted: command not found/);
  });
});

/**
 * Whether the box lies inside the tab's. The engine lays panels out in 64ths of a pixel and rounds an
 * exact half up on both sides of a split, so the panes of a tab whose shares are not all halves may
 * reach a 64th of a pixel past it at a level: a quarter pixel is allowed for that.
 */
function insideTab(box, tab) {
  const slack = 0.25;
  return (
    box.left >= tab.left - slack &&
    box.top >= tab.top - slack &&
    box.right <= tab.right + slack &&
    box.bottom <= tab.bottom + slack
  );
}

describe("many panes in one tab", () => {
  let app;
  before(async () => {
    // Splits stop at panes too small to use; a layout this deep comes only from a file.
    const folders = freshFolders();
    writeWorkspace(folders, [paneTree(14, { deep: true })]);
    app = await startApp({ folders });
  });
  after(() => endApp(app));

  // Each split nests one level deeper. The window used to lay out every level again at each one, so
  // the thirteenth took a minute and a half, with the page frozen meanwhile; it takes a few seconds in
  // all now, and the limit only catches that freeze (a page call waits for the page, however long).
  it(
    "a layout of thirteen nested splits starts a shell in every pane and tiles the tab",
    { timeout: 60_000 },
    async () => {
      const splits = 13;
      await waitFor(async () => (await screens(app)).length === splits + 1, {
        message: `${splits + 1} panes`,
      });
      // The newest pane is the active one, its terminal takes the keys.
      await startedPane(app, splits);
      await waitFor(
        () =>
          treeOf([app.pid]).filter(
            (pid) => processTable().get(pid)?.comm === "bash",
          ).length ===
          splits + 1,
        { message: "a shell for every pane" },
      );
      await type(app, "touch ~/answered-in-the-newest-pane\n");
      await waitFor(
        () => existsSync(join(app.folders.home, "answered-in-the-newest-pane")),
        { message: "the newest pane's shell to run a typed command" },
      );

      const { tab, panes } = await paneBoxes(app);
      const area = (b) =>
        Math.max(0, b.right - b.left) * Math.max(0, b.bottom - b.top);
      const overlap = (a, b) =>
        area({
          left: Math.max(a.left, b.left),
          top: Math.max(a.top, b.top),
          right: Math.min(a.right, b.right),
          bottom: Math.min(a.bottom, b.bottom),
        });
      // The deepest panes are smaller than a pane's header, and their splits clip what overflows them.
      const roomy = panes.filter(
        (b) => b.right - b.left >= 24 && b.bottom - b.top >= 24,
      );
      assert.ok(roomy.length >= 8, `${roomy.length} panes with room`);
      for (const [i, pane] of roomy.entries()) {
        assert.ok(insideTab(pane, tab), `pane ${i} lies inside the tab`);
        for (const [j, other] of roomy.entries())
          if (j > i)
            assert.equal(
              overlap(pane, other),
              0,
              `pane ${i} ${JSON.stringify(pane)} and pane ${j} ${JSON.stringify(other)} do not overlap`,
            );
      }
      // The separators are all that is left between the panes.
      const covered = panes.reduce((sum, pane) => sum + area(pane), 0);
      assert.ok(
        covered > 0.95 * area(tab),
        `the panes cover ${covered} of ${area(tab)}`,
      );
    },
  );

  // The file makes the newest pane, the one that takes the keys, a few pixels wide: it is given a
  // terminal's worth of the tab before the layout is first drawn.
  it("draws the newest pane, which has the keys, with rows and columns inside the tab", async () => {
    const focused = await app.run(() =>
      [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].findIndex(
        (pane) => pane.classList.contains("focused"),
      ),
    );
    assert.equal(focused, 13, "the newest pane has the keys");
    const pane = await waitFor(
      async () => {
        const shown = (await shownPaneSizes(app))[13];
        return fitsItsBox(shown) && shown;
      },
      { message: "the newest pane's terminal to fit its box" },
    );
    assert.ok(
      pane.drawn.rows >= 2 && pane.drawn.cols >= 10,
      `the newest pane draws ${pane.drawn.rows} rows and ${pane.drawn.cols} columns: ${JSON.stringify(pane)}`,
    );
    const { tab, panes } = await paneBoxes(app);
    const box = panes[13];
    assert.ok(
      insideTab(box, tab),
      `the newest pane ${JSON.stringify(box)} lies inside the tab ${JSON.stringify(tab)}`,
    );
  });
});

describe("the profile manager", () => {
  let app;
  before(async () => (app = await startReadyApp()));
  after(() => endApp(app));

  it("writes an edited profile to profiles.json 400 ms after the last change", async () => {
    const file = join(
      app.folders.config,
      "com.tavic.paneloom",
      "profiles.json",
    );
    await waitFor(() => existsSync(file), {
      message: "the first profiles.json",
    });
    const first = JSON.parse(readFileSync(file, "utf8"));

    await app.driver.findElement({ css: ".newtab.caret" }).click();
    await app.driver.findElement({ css: ".newtab-menu-manage" }).click();
    const name = await app.driver.findElement({
      css: ".pm-form input[type=text]",
    });
    await name.clear();
    await name.sendKeys("My ");
    const lastChange = Date.now();
    await name.sendKeys("shell");
    const written = await waitFor(
      () => {
        const document = JSON.parse(readFileSync(file, "utf8"));
        return document.profiles[0].name === "My shell" && document;
      },
      { message: "the renamed profile in profiles.json" },
    );
    assert.ok(
      Date.now() - lastChange >= 400,
      "the save waits for 400 ms without changes",
    );
    assert.deepEqual(written, {
      ...first,
      profiles: [
        { ...first.profiles[0], name: "My shell" },
        ...first.profiles.slice(1),
      ],
    });
    assert.equal(
      await app.run(
        () =>
          document.querySelector(".pm-list-item.active .pm-list-name")
            .textContent,
      ),
      "My shell",
    );
  });
});

describe("a page whose web process crashed", () => {
  let app;
  let job;
  before(async () => (app = await startReadyApp()));
  // The automation session went with the crashed web process, so the app is ended from outside.
  after(async () => {
    if (job && alive(Number(job))) process.kill(Number(job), "SIGKILL");
    process.kill(app.pid, "SIGTERM");
    await app.waitForExit();
    app.removeFolders();
  });

  /** Running or sleeping: gone or a zombie does not count. */
  const alive = (pid) => {
    const stat = read(`/proc/${pid}/stat`);
    return (
      stat !== null &&
      !/^[ZX]$/.test(
        stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3),
      )
    );
  };

  it("ends what the old page's sessions run, and its new web process is tuned as the first was", async () => {
    // A job that outlives the hangup (its handler stays) and never reads its terminal: only the
    // session's sweep ends it.
    await type(
      app,
      '(trap : HUP; while :; do sleep 1; done) & echo "job-$!-$((6*7))"\n',
    );
    [, job] = (await waitForScreen(app, /^job-(\d+)-42$/m)).match(
      /^job-(\d+)-42$/m,
    );
    const before = webProcesses(app);
    assert.notEqual(before.length, 0, "the window's web process runs below it");
    for (const pid of before) process.kill(pid, "SIGKILL");

    await waitFor(() => !alive(Number(job)), {
      message: `the old page's job ${job} to end`,
    });
    const restarted = await waitFor(
      () => {
        const now = webProcesses(app).filter((pid) => !before.includes(pid));
        return now.length > 0 && now;
      },
      { message: "a new web process" },
    );
    for (const pid of restarted) assertTuned(pid);
  });
});

// The web view around the page: where the keys go as the window comes and goes, a page that waits for
// its bridge, a browser process that ends, and a delivery the page throws on.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { startEngine } from "../webview2_stand_in/engine/engine.mjs";
import { startProgram } from "./lib/program.mjs";
import { run, typeInto, waitForPaneText } from "./lib/page.mjs";
import { shellPids, waitForShellReplaced } from "./lib/shells.mjs";

const ours = (document) => document.url.startsWith("https://paneloom.example/");

/** The X window shown with `title` (Wine gives the main window its window's title). */
function shownWindow(title) {
  return waitFor(
    () => {
      try {
        return execFileSync(
          "xdotool",
          ["search", "--onlyvisible", "--name", `^${title}$`],
          {
            encoding: "utf8",
            timeout: 10000,
          },
        )
          .trim()
          .split("\n")[0];
      } catch {
        return null;
      }
    },
    { message: `the window "${title}" on the X display` },
  );
}

function xdotool(...args) {
  execFileSync("xdotool", args, { stdio: "ignore", timeout: 10000 });
}

/** What fails any journey on an engine of its own, which the program's end does not look at. */
function assertAllServed(engine) {
  assert.deepEqual(engine.recorded("not_implemented"), []);
  assert.deepEqual(engine.recorded("used_after_release"), []);
  assert.deepEqual(engine.faults, []);
}

const moves = (program) => program.engine.recorded("move_focus").length;

// The browser process ends: the window stays, a new view loads the page (once its bridge is in), and
// only then does the old page's shell end.
async function browserEndJourney(engine, program) {
  const view = await program.page();
  await waitForPaneText(view, /\[ready\]/);
  const before = shellPids(program.prefix);
  assert.equal(before.length, 1);

  await engine.endBrowser();
  await waitFor(() => engine.views.length === 2, {
    timeout: 90000,
    message: "a new view",
  });
  const again = engine.view;
  assert.equal(again.documents.some(ours), false, "its page is still waiting");
  assert.deepEqual(
    shellPids(program.prefix),
    before,
    "no shell ends before a new page loads",
  );
  await waitFor(() => again.documents.some(ours), {
    timeout: 90000,
    message: "the page in the new view",
  });
  assert.deepEqual(
    again.documents.filter(ours).map(({ scripts }) => scripts),
    [1],
  );
  await waitForPaneText(again, /\[ready\]/);
  await waitForShellReplaced(program.prefix, before);
  assert.equal(program.exitCode, null, "the window stays");
  assert.match(
    program.stderr,
    /the web view failed: the web view's browser process ended; making the web view again/,
  );
  assertAllServed(engine);
}

describe("the Windows program's web view", () => {
  it("gives the view the keys at start and whenever the window is activated or restored", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    await waitFor(() => moves(program) > 0, {
      message: "MoveFocus once the view is shown",
    });
    assert.deepEqual(
      program.engine.recorded("move_focus").map(({ reason }) => reason),
      program.engine.recorded("move_focus").map(() => "programmatic"),
    );
    const window = await shownWindow("Paneloom");

    // Another program's window takes the keys, then the user comes back.
    const other = spawn(
      "xmessage",
      ["-title", "another program", "another program"],
      {
        stdio: "ignore",
      },
    );
    try {
      const otherWindow = await shownWindow("another program");
      xdotool("windowactivate", "--sync", otherWindow);
      const away = moves(program);
      xdotool("windowactivate", "--sync", window);
      await waitFor(() => moves(program) > away, {
        message: "MoveFocus when the window is activated again",
      });
    } finally {
      other.kill();
    }

    // Minimised from the taskbar, then restored.
    xdotool("windowminimize", "--sync", window);
    const minimised = moves(program);
    xdotool("windowactivate", "--sync", window);
    await waitFor(() => moves(program) > minimised, {
      message: "MoveFocus when the window is restored",
    });
  });

  it("shows the page's background and turns pinch zoom off before the page loads", async () => {
    const program = await startProgram();
    await program.page();
    const background = program.engine.recorded("background");
    assert.equal(background.length, 1);
    assert.deepEqual((({ r, g, b, a }) => ({ r, g, b, a }))(background[0]), {
      r: 0x1f,
      g: 0x1f,
      b: 0x1f,
      a: 0xff,
    });
    const pinch = program.engine
      .recorded("setting")
      .filter(({ name }) => name === "IsPinchZoomEnabled");
    assert.deepEqual(
      pinch.map(({ value }) => value),
      [false],
    );
  });

  it("loads the page only once its bridge is in place, however long the view takes to confirm it", async () => {
    const engine = await startEngine({ scriptDelayMs: 3000 });
    const program = await startProgram({ engine });
    try {
      const view = await program.page();
      await waitForPaneText(view, /\[ready\]/);
      assert.deepEqual(
        view.documents.filter(ours).map(({ scripts }) => scripts),
        [1],
      );
      assert.equal(
        await run(view, () => typeof window.__paneloomPost),
        "function",
      );
      assertAllServed(engine);
    } finally {
      await program.end();
      await engine.close();
    }
  });

  it("makes the web view again when its browser process ends, and only its page ends the old shell", async () => {
    // The new view's page waits this long for its bridge: meanwhile the old page's shell still runs.
    const engine = await startEngine({ scriptDelayMs: 8000 });
    const program = await startProgram({ engine });
    try {
      await browserEndJourney(engine, program);
    } finally {
      await program.end();
      await engine.close();
    }
  });

  it("takes a delivery the page throws on as not delivered", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    const results = view.results.length;
    await run(view, () => {
      window.__paneloomDeliver = () => {
        throw new TypeError("the page cannot take this batch");
      };
    });
    await typeInto(view, "typed\r");
    await waitFor(() => view.results.slice(results).includes("false"), {
      message: "the delivery's outcome to say it did not run",
    });
    // The throw was the script's own outcome, not an exception the view swallowed.
    assert.deepEqual(view.thrown, []);
  });
});

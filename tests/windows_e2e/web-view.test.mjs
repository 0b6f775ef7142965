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
import { shellPids } from "./lib/shells.mjs";

const ours = (document) => document.url.startsWith("https://paneloom.example/");

/** The X window of the program's main window (Wine gives it the window's title). */
function mainWindow() {
  return waitFor(
    () => {
      try {
        return execFileSync(
          "xdotool",
          ["search", "--onlyvisible", "--name", "^Paneloom$"],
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
    { message: "the main window on the X display" },
  );
}

function xdotool(...args) {
  execFileSync("xdotool", args, { stdio: "ignore", timeout: 10000 });
}

const moves = (program) => program.engine.recorded("move_focus").length;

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
    const window = await mainWindow();

    // Another program's window takes the keys, then the user comes back.
    const other = spawn(
      "xmessage",
      ["-title", "another program", "another program"],
      {
        stdio: "ignore",
      },
    );
    try {
      const otherWindow = await waitFor(
        () => {
          try {
            return execFileSync(
              "xdotool",
              ["search", "--onlyvisible", "--name", "^another program$"],
              {
                encoding: "utf8",
                timeout: 10000,
              },
            ).trim();
          } catch {
            return null;
          }
        },
        { message: "the other program's window" },
      );
      xdotool("windowactivate", "--sync", otherWindow.split("\n")[0]);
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
    assert.deepEqual(program.engine.recorded("not_implemented"), []);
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
    try {
      const program = await startProgram({ engine });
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
    } finally {
      await engine.close();
    }
  });

  it("makes the web view again when its browser process ends, and only its page ends the old shell", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    const before = shellPids(program.prefix);
    assert.equal(before.length, 1);

    await program.engine.endBrowser();
    await waitFor(
      () =>
        program.engine.views.length === 2 &&
        program.engine.view.documents.some(ours),
      {
        timeout: 90000,
        message: "a new view with the page",
      },
    );
    const again = program.engine.view;
    assert.deepEqual(
      again.documents.filter(ours).map(({ scripts }) => scripts),
      [1],
    );
    await waitForPaneText(again, /\[ready\]/);
    await waitFor(
      () => {
        const now = shellPids(program.prefix);
        return now.length === 1 && !before.includes(now[0]);
      },
      {
        timeout: 60000,
        message: "the old page's shell to end and the new page's one to run",
      },
    );
    assert.equal(program.exitCode, null, "the window stays");
    assert.match(
      program.stderr,
      /the web view failed: the web view's browser process ended; making the web view again/,
    );
    assert.deepEqual(program.engine.recorded("used_after_release"), []);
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

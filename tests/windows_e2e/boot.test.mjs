// Paneloom.exe under Wine on the stand-in WebView2 Runtime, from its start to its first pane: the page
// served by the program itself, the bridge in place before the page's own script, the boot's calls.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { startProgram } from "./lib/program.mjs";
import { callsOf, run, waitForPaneText } from "./lib/page.mjs";

// The calls a fresh start makes, in order, before the user does anything.
const bootCalls = [
  "window.is_maximized",
  "event.listen",
  "event.listen",
  "detect_shells",
  "load_profiles",
  "load_workspace",
  "spawn_pty",
];

describe("the Windows program's start", () => {
  it("serves its page, puts the bridge in before the page's script and draws one pane running the shell", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);

    const served = view.served.map(({ url, status, headers }) => ({
      path: new URL(url).pathname.replace(/-[\w-]+\./, "-HASH."),
      status,
      type: headers["Content-Type"],
    }));
    assert.deepEqual(
      served.sort((a, b) => a.path.localeCompare(b.path)),
      [
        {
          path: "/assets/index-HASH.css",
          status: 200,
          type: "text/css; charset=utf-8",
        },
        {
          path: "/assets/index-HASH.js",
          status: 200,
          type: "text/javascript; charset=utf-8",
        },
        { path: "/index.html", status: 200, type: "text/html; charset=utf-8" },
      ],
    );
    // The document the page's script ran in was made once the bridge script's completion had run.
    const first = view.documents.find((document) =>
      document.url.startsWith("https://paneloom.example/"),
    );
    assert.equal(first.scripts, 1);
    const page = await run(view, () => ({
      post: typeof window.__paneloomPost,
      agent: navigator.userAgent.includes("Windows"),
      tabs: document.querySelectorAll(".tab").length,
      panes: document.querySelectorAll(".pane-wrap:not(.hidden) .pane").length,
      viewport: { width: innerWidth, height: innerHeight },
    }));
    // The page's viewport is the size the program gave the controller's bounds.
    const { width, height } = view.bounds;
    assert.ok(width > 0 && height > 0);
    assert.deepEqual(page, {
      post: "function",
      agent: true,
      tabs: 1,
      panes: 1,
      viewport: { width, height },
    });

    const calls = callsOf(view);
    assert.deepEqual(calls.slice(0, bootCalls.length), bootCalls);
    for (const later of ["resize_pty", "save_profiles", "save_workspace"])
      await waitFor(() => callsOf(view).includes(later), {
        message: `the boot's ${later} call`,
      });
  });

  it("without a runtime, ends with 101 and names the WebView2 Runtime", async () => {
    const program = await startProgram({ runtime: false });
    assert.equal(await program.exit(), 101);
    assert.match(
      program.stderr,
      /Failed to setup app: the WebView2 Runtime is not installed/,
    );
  });
});

// The window shell in the real window: the frameless main window, the embedded page, the page's calls,
// the grant, storage across restarts, the drag region, resizing at the edges and closing.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import * as x11 from "./lib/x11.mjs";
import { waitFor } from "./lib/wait.mjs";

async function mainWindow() {
  const [id] = await waitFor(
    () => {
      const ids = x11.windowIds();
      return ids.length > 0 && ids;
    },
    { message: "the Paneloom window to be mapped" },
  );
  return id;
}

describe("the main window", () => {
  let app;
  before(async () => (app = await startApp()));
  after(async () => {
    await app.end();
    app.removeFolders();
  });

  it("opens frameless at 1000 × 680", async () => {
    const id = await mainWindow();
    assert.deepEqual(x11.windowIds().length, 1);
    const { width, height } = x11.geometry(id);
    assert.deepEqual({ width, height }, { width: 1000, height: 680 });
    assert.deepEqual(x11.frameExtents(id), [0, 0, 0, 0]);
  });

  it("loads the page, its script and its stylesheet from the embedded files", async () => {
    const page = await app.run(() => ({
      href: location.href,
      scripts: [...document.scripts].map((script) => script.src),
      styles: [...document.styleSheets].map((sheet) => ({
        href: sheet.href,
        rules: sheet.cssRules.length,
      })),
      rendered: document.getElementById("root")?.childElementCount ?? 0,
    }));
    assert.equal(page.href, "paneloom://app/index.html");
    assert.equal(page.scripts.length, 1);
    assert.match(
      page.scripts[0],
      /^paneloom:\/\/app\/assets\/index-[\w-]+\.js$/,
    );
    assert.ok(
      page.rendered > 0,
      "the interface's script rendered into the page",
    );
    for (const sheet of page.styles.filter((style) => style.href)) {
      assert.match(sheet.href, /^paneloom:\/\/app\/assets\/index-[\w-]+\.css$/);
      assert.ok(sheet.rules > 0);
    }
  });

  it("gives the page one posting function, in place before its scripts and not replaceable", async () => {
    const posting = await app.run(async () => {
      const before = window.__paneloomPost;
      try {
        window.__paneloomPost = () => Promise.resolve("replaced");
      } catch {
        // A module script is strict: the write throws instead of being ignored.
      }
      return {
        type: typeof before,
        kept: window.__paneloomPost === before,
        // The interface's own script knows only the posting function, not any web engine's names.
        engineNamed: (await (await fetch(document.scripts[0].src)).text()).includes("messageHandlers"),
      };
    });
    assert.deepEqual(posting, { type: "function", kept: true, engineNamed: false });
  });

  it("answers a host command and rejects an unknown one with its text", async () => {
    const shells = await app.call("detect_shells");
    assert.equal(shells.ok, true);
    assert.ok(Array.isArray(shells.value));
    assert.deepEqual(await app.call("Detect_shells"), {
      ok: false,
      error: "Command Detect_shells not found",
    });
  });

  it("refuses a call nested too deeply and answers one at the limit", async () => {
    // Built as text, as any page could send it.
    const answers = await app.run(
      (depths) => {
        const call = (depth) =>
          `{"cmd":"kill_pty","args":{"paneId":"p","deep":${"[".repeat(depth - 1)}${"]".repeat(depth - 1)}}}`;
        return Promise.all(
          depths.map((depth) =>
            window.__paneloomPost(call(depth))
              .then(
                (answer) => ({ ok: true, value: JSON.parse(answer) }),
                (error) => ({ ok: false, error: error.message }),
              ),
          ),
        );
      },
      [512, 513, 200000],
    );
    const refused = { ok: false, error: "arguments nested too deeply" };
    assert.deepEqual(answers, [{ ok: true, value: null }, refused, refused]);
    assert.deepEqual(await app.call("kill_pty", { paneId: "p" }), {
      ok: true,
      value: null,
    });
  });

  it("refuses window operations outside the grant with their text", async () => {
    for (const operation of [
      "window.set_title",
      "window.set_size",
      "window.hide",
      "window.create",
    ]) {
      assert.deepEqual(
        await app.call(operation, { title: "x", width: 10, height: 10 }),
        {
          ok: false,
          error: `${operation} not allowed on window main`,
        },
      );
    }
    assert.deepEqual(await app.call("window.is_maximized"), {
      ok: true,
      value: false,
    });
  });

  it("never leaves its page for a link, a scripted navigation or a new window", async () => {
    // A page that is let go fires beforeunload; the count outlives the page in its session storage.
    const leftCount = () =>
      app.run(() => ({
        left: Number(sessionStorage.getItem("e2e.left") ?? 0),
        samePage: window.e2eMarker === true,
        href: location.href,
      }));
    const opened = await app.run(() => {
      window.e2eMarker = true;
      addEventListener("beforeunload", () =>
        sessionStorage.setItem("e2e.left", String(Number(sessionStorage.getItem("e2e.left") ?? 0) + 1)),
      );
      const popup = window.open("http://127.0.0.1:9/", "_blank");
      location.href = "http://127.0.0.1:9/";
      return popup === null;
    });
    assert.equal(opened, true);
    // The navigation starts on the page's next turn; the host decides it before it answers a later call.
    await app.run(() => new Promise((resolve) => setTimeout(resolve, 0)));
    assert.equal((await app.call("window.is_maximized")).ok, true);
    assert.deepEqual(await leftCount(), {
      left: 0,
      samePage: true,
      href: "paneloom://app/index.html",
    });
    assert.equal(x11.windowIds().length, 1);

    // The same watch sees a navigation that is let through: one to the page itself.
    await app.run(() => {
      location.href = "paneloom://app/index.html?again";
    });
    const reloaded = await waitFor(
      async () => {
        const now = await leftCount();
        return !now.samePage && now;
      },
      { message: "the page to load itself again" },
    );
    assert.deepEqual(reloaded, { left: 1, samePage: false, href: "paneloom://app/index.html?again" });
  });
});

describe("local storage", () => {
  it("survives a restart of the app", async () => {
    const first = await startApp();
    await first.run(() => localStorage.setItem("paneloom.e2eProbe", "kept"));
    assert.equal(await first.end(), 0);
    assert.ok(
      existsSync(join(first.folders.data, "com.tavic.paneloom")),
      "storage lives under the user's data folder",
    );

    const second = await startApp({ folders: first.folders });
    try {
      assert.equal(
        await second.run(() => localStorage.getItem("paneloom.e2eProbe")),
        "kept",
      );
    } finally {
      await second.end();
      second.removeFolders();
    }
  });
});

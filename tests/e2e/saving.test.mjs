// What reaches the settings files: a change made just before the window closes (by its close button,
// by closing the last tab, by the system's close) or just before a signal ends the app is there at the
// next start; a frozen page does not keep the window open; a file that cannot be used is copied aside
// before it is written over.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const settingsFolder = (folders) => join(folders.config, "com.tavic.paneloom");
const settingsText = (app, name) => {
  const path = join(settingsFolder(app.folders), name);
  return existsSync(path) ? readFileSync(path, "utf8") : null;
};
const settings = (app, name) => {
  const text = settingsText(app, name);
  return text === null ? null : JSON.parse(text);
};

const tabTitles = (app) =>
  app.run(() => [...document.querySelectorAll(".tab .tab-title")].map((title) => title.textContent));

/** Once the start's own writes are done: the layout of one tab is on disk. */
async function bootedWithOneTab(app) {
  await waitFor(() => app.run(() => document.querySelectorAll(".pane").length === 1), {
    message: "the first pane",
  });
  return waitFor(
    () => {
      const doc = settings(app, "workspace.json");
      return doc?.tabs.length === 1 && doc;
    },
    { message: "the first layout saved" },
  );
}

// A change and the close that follows it come in one task of the page (after the script that starts
// them has returned), or as two keys 50 ms apart: the change is always younger than the 800 ms autosave.

async function restartShowsTwoTabs(first) {
  assert.equal(settings(first, "workspace.json").tabs.length, 2, "the new tab was written");
  const second = await startApp({ folders: first.folders });
  try {
    await waitFor(async () => (await tabTitles(second)).length === 2, {
      message: "both tabs after the restart",
    });
  } finally {
    await second.end();
  }
}

describe("closing the window right after a change", () => {
  it("by its close button keeps the change", async () => {
    const app = await startApp();
    try {
      await bootedWithOneTab(app);
      await app
        .run(() =>
          setTimeout(() => {
            const key = { code: "KeyT", ctrlKey: true, shiftKey: true, cancelable: true };
            window.dispatchEvent(new KeyboardEvent("keydown", key));
            document.querySelector(".wc-close").click();
          }, 200),
        )
        .catch(() => {}); // the session may break as the window goes
      assert.equal(await app.waitForExit(), 0);
      await restartShowsTwoTabs(app);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });

  it("by closing its last tab does not bring the tab back", async () => {
    const app = await startApp();
    try {
      const before = await bootedWithOneTab(app);
      await app
        .run(() => setTimeout(() => document.querySelector(".tab.active .tab-close").click(), 200))
        .catch(() => {}); // the session may break as the window goes
      assert.equal(await app.waitForExit(), 0);
      assert.deepEqual(settings(app, "workspace.json").tabs, []);
      const second = await startApp({ folders: app.folders });
      try {
        const after = await bootedWithOneTab(second);
        assert.notEqual(after.tabs[0].id, before.tabs[0].id, "a new default tab, not the closed one");
      } finally {
        await second.end();
      }
    } finally {
      await app.end();
      app.removeFolders();
    }
  });

  it("by the window manager's close keeps the change", async () => {
    const app = await startApp();
    try {
      await bootedWithOneTab(app);
      // Real keys, 50 ms apart: openbox closes the focused window on Alt+F4.
      x11.key("ctrl+shift+t", "alt+F4");
      assert.equal(await app.waitForExit(), 0);
      await restartShowsTwoTabs(app);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("ending the app by a signal right after a change", () => {
  for (const signal of ["SIGTERM", "SIGHUP"]) {
    it(`by ${signal} keeps the change, as closing the window does`, async () => {
      const app = await startApp();
      try {
        await bootedWithOneTab(app);
        x11.key("ctrl+shift+t");
        await waitFor(async () => (await tabTitles(app)).length === 2, {
          message: "the new tab",
        });
        // Sent while the change still waits for its autosave, 800 ms after it.
        assert.equal(settings(app, "workspace.json").tabs.length, 1, "the change saved already");
        process.kill(app.pid, signal);
        assert.equal(await app.waitForExit(), 0);
        await restartShowsTwoTabs(app);
      } finally {
        // A web process the signal left behind may still be writing its caches.
        await app.endAndRemoveFolders();
      }
    });
  }
});

describe("a page that does not answer", () => {
  it("does not keep the window from closing", async () => {
    const app = await startApp();
    try {
      await bootedWithOneTab(app);
      // Frozen for a minute, from a moment after this script has answered: only the host's own
      // deadline can close the window before the page wakes up.
      await app.run(() =>
        setTimeout(() => {
          const end = Date.now() + 60000;
          while (Date.now() < end);
        }, 1000),
      );
      await new Promise((resolve) => setTimeout(resolve, 3000));
      const asked = Date.now();
      x11.key("alt+F4");
      assert.equal(await app.waitForExit({ timeout: 40000 }), 0);
      const took = Date.now() - asked;
      assert.ok(took < 30000, `the window closed ${took} ms after the request`);
      assert.equal(x11.windowIds().length, 0);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("a settings file the interface cannot use", () => {
  function given(files) {
    const folders = freshFolders();
    mkdirSync(settingsFolder(folders), { recursive: true });
    for (const [name, text] of Object.entries(files)) writeFileSync(join(settingsFolder(folders), name), text);
    return folders;
  }

  it("is copied aside before the defaults are written over it", async () => {
    const profiles = '{ "schemaVersion": 1, "profiles": [ { "id": "mine", "name": "Mine", "shellId": "bash" }, ] }';
    const workspace = JSON.stringify({ schemaVersion: 1, tabs: [{ id: "t", tree: { kind: "leaf", id: "p" } }] });
    const app = await startApp({ folders: given({ "profiles.json": profiles, "workspace.json": workspace }) });
    try {
      await waitFor(
        () =>
          settings(app, "profiles.json")?.profiles.every((p) => p.id !== "mine") &&
          typeof settings(app, "workspace.json")?.tabs[0].title === "string",
        { message: "the defaults saved" },
      );
      assert.equal(settingsText(app, "profiles.json.bak"), profiles);
      assert.equal(settingsText(app, "workspace.json.bak"), workspace);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });

  it("but begins with a byte-order mark is used as it is", async () => {
    const profiles = "\uFEFF" + JSON.stringify({
      schemaVersion: 1,
      defaultProfileId: "mine",
      profiles: [{ id: "mine", name: "Mine", shellId: "bash" }],
    });
    const app = await startApp({ folders: given({ "profiles.json": profiles }) });
    try {
      await bootedWithOneTab(app);
      assert.deepEqual(await tabTitles(app), ["Mine"]);
      assert.equal(settingsText(app, "profiles.json"), profiles, "nothing to save: the file was used");
      assert.equal(settingsText(app, "profiles.json.bak"), null);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

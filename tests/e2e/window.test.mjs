// The whole window in use: first start, restoring a layout, the keyboard shortcuts, closing with the last
// tab, the language menu and the window buttons, each with real keys and pointer presses.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { By } from "selenium-webdriver";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const settingsFile = (app, name) => join(app.folders.config, "com.tavic.paneloom", name);

function readSettings(app, name) {
  const path = settingsFile(app, name);
  return existsSync(path) ? JSON.parse(readFileSync(path, "utf8")) : null;
}

async function mainWindow() {
  const [id] = await waitFor(() => x11.windowIds().length > 0 && x11.windowIds(), { message: "the window" });
  return id;
}

/** What the window shows: tab titles, the active tab, the panes of the shown tab and which is focused. */
function view(app) {
  return app.run(() => {
    const tabs = [...document.querySelectorAll(".tab")];
    const shown = document.querySelector(".pane-wrap:not(.hidden)");
    const panes = shown ? [...shown.querySelectorAll(".pane")] : [];
    return {
      tabs: tabs.map((tab) => tab.querySelector(".tab-title")?.textContent ?? null),
      activeTab: tabs.findIndex((tab) => tab.classList.contains("active")),
      wraps: document.querySelectorAll(".pane-wrap").length,
      panes: panes.length,
      focusedPane: panes.findIndex((pane) => pane.classList.contains("focused")),
      fontSize: localStorage.getItem("paneloom.fontSize"),
    };
  });
}

/** Waits until every shown pane's shell has printed something and its starting overlay is gone. */
function shellsReady(app) {
  return waitFor(
    () =>
      app.run(() => {
        const shown = document.querySelector(".pane-wrap:not(.hidden)");
        if (!shown || shown.querySelector(".terminal-booting")) return false;
        // Each terminal's elements are in its surface's own tree.
        const rows = [...shown.querySelectorAll(".terminal-surface")].map((surface) =>
          surface.shadowRoot.querySelector(".xterm-rows"),
        );
        return rows.length > 0 && rows.every((row) => row.textContent.trim() !== "");
      }),
    { message: "the shells' first output" },
  );
}

/** The screen position of the middle of the first element that matches. */
async function centreOf(app, id, selector) {
  const rect = await app.run((css) => {
    const box = document.querySelector(css).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);
  const origin = x11.geometry(id);
  return { x: Math.round(origin.x + rect.x), y: Math.round(origin.y + rect.y) };
}

async function until(app, predicate, message) {
  let last;
  try {
    return await waitFor(async () => {
      last = await view(app);
      return predicate(last) && last;
    }, { message });
  } catch (error) {
    throw new Error(`${error.message}; the window showed ${JSON.stringify(last)}`);
  }
}

describe("first start", () => {
  it("shows one tab of the first shell and writes both settings files shortly after", async () => {
    const app = await startApp();
    try {
      await mainWindow();
      await shellsReady(app);
      const profiles = await waitFor(() => readSettings(app, "profiles.json"), { message: "profiles.json" });
      const workspace = await waitFor(() => readSettings(app, "workspace.json"), { message: "workspace.json" });
      const first = profiles.profiles[0];
      assert.equal(profiles.defaultProfileId, first.id);
      assert.equal(workspace.tabs.length, 1);
      assert.equal(workspace.tabs[0].tree.profileId, first.id);
      const shown = await view(app);
      assert.deepEqual([shown.tabs, shown.activeTab, shown.panes], [[first.name], 0, 1]);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("a restart", () => {
  it("restores tabs, splits, sizes, titles, pane settings and the active tab", async () => {
    const first = await startApp();
    let second;
    try {
      const id = await mainWindow();
      await shellsReady(first);
      x11.key("alt+shift+equal");
      await until(first, (v) => v.panes === 2, "the split");
      // Drag the separator 150 px to the right.
      const separator = await centreOf(first, id, ".pane-wrap:not(.hidden) .resize-handle");
      x11.drag(separator.x, separator.y, 150, 0);
      // Give the right-hand pane a working directory of its own.
      await first.driver.findElement(By.css(".pane.focused .pane-header-btn")).click();
      await first.driver.findElement(By.css(".pane-config input[type=text]")).sendKeys("/tmp");
      await first.driver.findElement(By.css(".pane-config-backdrop")).click();
      await waitFor(() => first.run(() => document.querySelector(".pane-config") === null), {
        message: "the pane settings to close",
      });
      // A second tab, renamed, then back to the first tab.
      x11.key("ctrl+shift+t");
      await until(first, (v) => v.tabs.length === 2 && v.activeTab === 1, "the second tab");
      // Its terminal takes the keyboard focus once it is shown; rename only after that.
      await shellsReady(first);
      const title = await centreOf(first, id, ".tab.active .tab-title");
      x11.click(title.x, title.y, { count: 2 });
      await waitFor(() => first.run(() => document.activeElement?.className === "tab-rename"), {
        message: "the rename field",
      });
      x11.key("ctrl+a");
      x11.type("logs");
      await waitFor(() => first.run(() => document.querySelector(".tab-rename")?.value === "logs"), {
        message: "the new title typed",
      });
      x11.key("Return");
      await until(first, (v) => v.tabs[1] === "logs", "the new title committed");
      x11.key("ctrl+Tab");
      const before = await until(first, (v) => v.activeTab === 0, "the first tab again");

      const saved = await waitFor(() => {
        const doc = readSettings(first, "workspace.json");
        const split = doc?.tabs[0]?.tree;
        return (
          doc?.tabs.length === 2 &&
          doc.activeTabId === doc.tabs[0].id &&
          doc.tabs[1].title === "logs" &&
          split.kind === "split" &&
          split.sizes[0] > 55 &&
          split.children[1].cwd === "/tmp" &&
          doc
        );
      }, { message: "the layout to be saved" });
      assert.equal(await first.end(), 0);

      second = await startApp({ folders: first.folders });
      await mainWindow();
      await shellsReady(second);
      const after = await view(second);
      assert.deepEqual(after, before);
      const widths = await second.run(() =>
        [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].map((pane) => pane.getBoundingClientRect().width),
      );
      const share = (100 * widths[0]) / (widths[0] + widths[1]);
      assert.ok(Math.abs(share - saved.tabs[0].tree.sizes[0]) < 2, `left pane takes ${share}%`);
      await second.driver.findElement(By.css(".pane.focused .pane-header-btn")).click();
      const cwd = await second.driver.findElement(By.css(".pane-config input[type=text]")).getAttribute("value");
      assert.equal(cwd, "/tmp");
    } finally {
      if (second) await second.end();
      else await first.end();
      first.removeFolders();
    }
  });
});

describe("the keyboard shortcuts", () => {
  it("add, switch and close tabs, split and walk panes, and size the font", async () => {
    const app = await startApp();
    try {
      await mainWindow();
      await shellsReady(app);
      x11.key("ctrl+shift+t");
      await until(app, (v) => v.tabs.length === 2 && v.activeTab === 1 && v.wraps === 2, "a new tab");
      x11.key("ctrl+Tab");
      await until(app, (v) => v.activeTab === 0, "the next tab, wrapping to the first");
      x11.key("alt+shift+equal");
      await until(app, (v) => v.panes === 2 && v.focusedPane === 1, "a split to the right");
      x11.key("alt+shift+minus");
      await until(app, (v) => v.panes === 3 && v.focusedPane === 2, "a split downwards");
      x11.key("alt+Up");
      await until(app, (v) => v.focusedPane === 1, "the pane above");
      x11.key("alt+Left");
      await until(app, (v) => v.focusedPane === 0, "the pane to the left");
      x11.key("alt+Right");
      await until(app, (v) => v.focusedPane === 1, "the pane to the right");
      x11.key("ctrl+shift+w");
      await until(app, (v) => v.panes === 2, "the active pane closed");

      const terminalFont = () =>
        app.run(
          () =>
            getComputedStyle(
              document
                .querySelector(".pane-wrap:not(.hidden) .terminal-surface")
                .shadowRoot.querySelector(".xterm-rows"),
            ).fontSize,
        );
      x11.key("ctrl+equal");
      await until(app, (v) => v.fontSize === "15", "a larger font");
      await waitFor(async () => (await terminalFont()) === "15px", { message: "the terminals at 15px" });
      x11.key("ctrl+minus", "ctrl+minus");
      await until(app, (v) => v.fontSize === "13", "a smaller font");
      x11.key("ctrl+0");
      await until(app, (v) => v.fontSize === "14", "the font reset");
      await waitFor(async () => (await terminalFont()) === "14px", { message: "the terminals at 14px" });
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("closing", () => {
  it("the last tab closes the window and the process exits 0", async () => {
    const app = await startApp();
    try {
      const id = await mainWindow();
      await shellsReady(app);
      x11.key("ctrl+shift+t");
      await until(app, (v) => v.tabs.length === 2, "a second tab");
      await app.driver.findElement(By.css(".tab.active .tab-close")).click();
      await until(app, (v) => v.tabs.length === 1, "one tab left");
      // A real press: the window goes while WebDriver would still be waiting on the click's frame.
      const close = await centreOf(app, id, ".tab.active .tab-close");
      x11.click(close.x, close.y);
      assert.equal(await app.waitForExit(), 0);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("the context menu", () => {
  const texts = (app) =>
    app.run(() => ({
      newTab: document.querySelector(".newtab").title,
      buttons: [...document.querySelectorAll(".wc")].map((button) => button.title),
      close: document.querySelector(".tab-close").title,
    }));

  it("switches every text to the chosen language at once, and the choice survives a restart", async () => {
    const first = await startApp();
    let second;
    try {
      const id = await mainWindow();
      await shellsReady(first);
      const filler = await centreOf(first, id, ".drag-fill");
      x11.click(filler.x, filler.y, { button: 3 });
      await first.driver.findElement(By.xpath("//div[@class='ctx-menu']/button[text()='日本語']")).click();
      const japanese = { newTab: "新しいタブ", buttons: ["最小化", "最大化", "閉じる"], close: "タブを閉じる" };
      await waitFor(async () => isDeepStrictEqual(await texts(first), japanese), { message: "the Japanese texts" });
      assert.equal(await first.run(() => document.querySelector(".ctx-menu")), null);
      assert.equal(await first.end(), 0);

      second = await startApp({ folders: first.folders });
      await mainWindow();
      assert.deepEqual(await texts(second), japanese);
    } finally {
      if (second) await second.end();
      else await first.end();
      first.removeFolders();
    }
  });

  it("does not open over a terminal", async () => {
    const app = await startApp();
    try {
      const id = await mainWindow();
      await shellsReady(app);
      const terminal = await centreOf(app, id, ".terminal-host-wrap");
      x11.click(terminal.x, terminal.y, { button: 3 });
      const header = await centreOf(app, id, ".pane-header-title");
      x11.click(header.x, header.y, { button: 3 });
      await waitFor(() => app.run(() => document.querySelector(".ctx-menu") !== null), { message: "the menu" });
      // Opened at the header, not at the terminal's press before it.
      const top = await app.run(() => parseFloat(document.querySelector(".ctx-menu").style.top));
      assert.equal(Math.round(top), header.y - x11.geometry(id).y);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

describe("the window buttons", () => {
  const middle = (app) =>
    app.run(() => {
      const button = document.querySelectorAll(".wc")[1];
      return { glyph: button.textContent, tooltip: button.title };
    });

  it("maximise and restore with the glyph following, minimise, and close", async () => {
    const app = await startApp();
    try {
      const id = await mainWindow();
      await shellsReady(app);
      assert.deepEqual(await middle(app), { glyph: "\uE922", tooltip: "Maximize" });
      // Real presses, found afresh each time: the buttons move with the window, and WebDriver's own
      // click waits for a frame that a minimised window never draws.
      const press = async (selector) => {
        const button = await centreOf(app, id, selector);
        x11.click(button.x, button.y);
      };

      await press(".wc:nth-child(2)");
      await waitFor(() => x11.isMaximized(id), { message: "the window to maximise" });
      await waitFor(async () => (await middle(app)).glyph === "\uE923", { message: "the restore glyph" });
      assert.equal((await middle(app)).tooltip, "Restore");

      await press(".wc:nth-child(2)");
      await waitFor(() => !x11.isMaximized(id), { message: "the window to restore" });
      await waitFor(async () => (await middle(app)).glyph === "\uE922", { message: "the maximise glyph" });

      // A double press on the filler maximises too, and the glyph follows.
      const filler = await centreOf(app, id, ".drag-fill");
      x11.click(filler.x, filler.y, { count: 2 });
      await waitFor(async () => (await middle(app)).glyph === "\uE923", { message: "the glyph after a double press" });
      await press(".wc:nth-child(2)");
      await waitFor(async () => (await middle(app)).glyph === "\uE922", { message: "the window restored" });

      await press(".wc:nth-child(1)");
      await waitFor(() => x11.isHidden(id), { message: "the window to minimise" });
      x11.activate(id);
      await waitFor(() => !x11.isHidden(id), { message: "the window to come back" });

      await press(".wc-close");
      assert.equal(await app.waitForExit(), 0);
    } finally {
      await app.end();
      app.removeFolders();
    }
  });
});

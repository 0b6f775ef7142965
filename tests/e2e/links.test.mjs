// Links a program marks in its output (the terminal hyperlink escape sequence), clicked in the real
// window: an http(s) one asks in the interface's own prompt, never the web view's confirm box, and on
// Open goes to the user's browser (here a stand-in `xdg-open` that notes the address); any other
// address is no link. Real pointer input through the X server.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { focusTerminal, paneViews, type, waitForPane } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const PATIENT_MS = 90000;

describe("a marked link in a terminal", () => {
  let app;
  let title;
  const bin = mkdtempSync(join(tmpdir(), "paneloom-browser-"));
  const opened = join(bin, "opened");

  before(async () => {
    writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >>'${opened}'\n`);
    chmodSync(join(bin, "xdg-open"), 0o755);
    app = await startApp({ env: { PATH: `${bin}:${process.env.PATH}` } });
    title = await waitFor(async () => (await paneViews(app))[0]?.title, { message: "the pane" });
    await focusTerminal(app, title);
    // The web view's confirm box would stop the page; counted instead, it must never be asked.
    await app.run(() => {
      window.__confirms = 0;
      window.confirm = () => {
        window.__confirms++;
        return true;
      };
    });
  });
  after(async () => {
    await app.endAndRemoveFolders();
    rmSync(bin, { recursive: true, force: true });
  });

  /** Prints `text` marked as a link to `url`, then clicks it for real; where it was clicked. */
  async function printAndClick(url, text) {
    await type(app, `clear; printf '\\e]8;;${url}\\e\\\\${text}\\e]8;;\\e\\\\\\n'\n`);
    const pattern = new RegExp(`^${text}\\s*$`, "m");
    await waitForPane(app, title, (view) => pattern.test(view.screen), `${text} printed`);
    const point = await app.run((shown) => {
      const row = [...document.querySelectorAll(".pane .terminal-surface")]
        .flatMap((surface) => [...surface.shadowRoot.querySelectorAll(".xterm-rows > div")])
        .find((r) => r.textContent.trim() === shown);
      const rect = row.getBoundingClientRect();
      return { x: Math.round(rect.left + 20), y: Math.round(rect.top + rect.height / 2) };
    }, text);
    const window = x11.mainWindowGeometry();
    const [x, y] = [window.x + point.x, window.y + point.y];
    // The emulator finds the link under the pointer as it moves there.
    x11.xdotool(["mousemove", String(x), String(y - 1)]);
    await new Promise((resolve) => setTimeout(resolve, 300));
    x11.click(x, y);
  }

  const confirms = () => app.run(() => window.__confirms);
  const openedSoFar = () => (existsSync(opened) ? readFileSync(opened, "utf8") : "");

  it("an http(s) link asks first, then opens in the browser", { timeout: PATIENT_MS }, async () => {
    const url = "https://example.org/marked?x=1";
    await printAndClick(url, "marked-link");
    const shown = await waitFor(
      () => app.run(() => document.querySelector(".link-prompt .link-prompt-url")?.textContent),
      { timeout: PATIENT_MS, message: "the interface's prompt for the link" },
    );
    assert.equal(shown, url);
    assert.equal(await confirms(), 0, "the web view's confirm box was asked");
    assert.equal(openedSoFar(), "", "opened before the user answered");

    const open = await app.run(() => {
      const rect = document.querySelector(".link-prompt-open").getBoundingClientRect();
      return {
        x: Math.round(rect.left + rect.width / 2),
        y: Math.round(rect.top + rect.height / 2),
      };
    });
    const window = x11.mainWindowGeometry();
    x11.click(window.x + open.x, window.y + open.y);
    await waitFor(() => openedSoFar() === `${url}\n`, {
      timeout: PATIENT_MS,
      message: "the address handed to the browser",
    });
    assert.equal(await app.run(() => document.querySelector(".link-prompt")), null);
  });

  it("a link to any other address is refused", { timeout: PATIENT_MS }, async () => {
    await focusTerminal(app, title);
    await printAndClick("file:///etc/passwd", "local-file");
    // Nothing is to come of the click; a moment for it to show if it did.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await app.run(() => document.querySelector(".link-prompt")), null);
    assert.equal(await confirms(), 0);
    assert.equal(openedSoFar(), "https://example.org/marked?x=1\n", "nothing more opened");
  });
});

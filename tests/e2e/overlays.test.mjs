// What floats over the panes, in the real window: the pane settings of a small pane lie wholly inside
// the window and follow it, and Escape or a press outside closes the menus and dialogs without the
// Escape reaching the shell, whose terminal takes the keys typed right after it. Presses and keys go
// through the X server, as a user's do: the driver's own right click leaves the web view believing
// the right button is still held, which spoils every press and shifted key after it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe } from "node:test";
import { at, clickAt, leaf, paneView, paneViews, split, startWithLayout } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const ALPHA = "0a1fa000-0000-4000-8000-00000000000a";
const BETA = "0b2eb000-0000-4000-8000-00000000000b";

/** Shells start and answer slowly on a loaded machine. */
const PATIENT_MS = 90000;
const patiently = (condition, message) => waitFor(condition, { timeout: PATIENT_MS, message });

/** The client rectangle of the first element that matches, or null. */
function rectOf(app, selector) {
  return app.run((css) => {
    const element = document.querySelector(css);
    if (!element) return null;
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, w: width, h: height };
  }, selector);
}

function present(app, selector) {
  return app.run((css) => document.querySelector(css) !== null, selector);
}

async function openPaneSettings(app, title) {
  const point = await app.run((name) => {
    const header = [...document.querySelectorAll(".pane-header")].find(
      (h) => h.querySelector(".pane-header-title").textContent === name,
    );
    const { x, y, width, height } = header
      .querySelector(".pane-header-btn")
      .getBoundingClientRect();
    return { x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
  }, title);
  await clickAt(app, point);
  await patiently(() => present(app, ".pane-config"), `${title}'s settings`);
}

/** Types text into the window that has the X focus, as a user would. */
function typeReally(text) {
  execFileSync("xdotool", ["type", "--delay", "30", text], { env: process.env });
}

/** A press of `button` at a point of the page, through the X server. */
function pressReally(point, button = 1) {
  const [id] = x11.windowIds();
  const origin = x11.geometry(id);
  x11.click(origin.x + point.x, origin.y + point.y, { button });
}

let marks = 0;

/** Types a command at once, without waiting for anything; it is answered in the pane `title`. */
async function typedKeysReach(app, title) {
  const mark = `back-${++marks}`;
  // An ESC that reached the shell would eat the "e" and leave "cho: command not found".
  typeReally(`echo ${mark}-$((40+2))\n`);
  const pane = await patiently(async () => {
    const view = await paneView(app, title);
    return view.screen.includes(`${mark}-42`) && view;
  }, `${title} to answer ${mark}`);
  assert.doesNotMatch(pane.screen, /command not found/);
  assert.ok(pane.terminalFocused, `${title}'s terminal has the keys`);
}

/** The active pane has the keys once its terminal has the focus. */
async function keysReach(app, title) {
  await patiently(
    async () => (await paneView(app, title)).terminalFocused,
    `${title}'s terminal to take the keys`,
  );
  await typedKeysReach(app, title);
}

/** Escape closes what `selector` names, and the keys typed right after it reach the pane `title`. */
async function escapeCloses(app, selector, what, title) {
  x11.key("Escape");
  await typedKeysReach(app, title);
  assert.equal(await present(app, selector), false, `Escape closed ${what}`);
}

describe("the pane settings of a small pane", () => {
  let app;
  before(async () => {
    // Beta is a quarter of the window's height, at its bottom.
    app = await startWithLayout(
      split("outer-1", "column", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")], [75, 25]),
      BETA,
    );
    await patiently(async () => !(await paneView(app, "beta")).booting, "beta's shell");
  });
  after(() => app.endAndRemoveFolders());

  it("lie wholly inside the window, unclipped, and its restart button takes the click", async () => {
    await openPaneSettings(app, "beta");
    const box = await rectOf(app, ".pane-config");
    const window = await app.run(() => ({ w: innerWidth, h: innerHeight }));
    assert.ok(
      box.y >= 0 && box.y + box.h <= window.h,
      `popover ${JSON.stringify(box)} in ${window.h}`,
    );
    assert.ok(
      box.x >= 0 && box.x + box.w <= window.w,
      `popover ${JSON.stringify(box)} in ${window.w}`,
    );
    // Nothing in the pane scrolled to make room for it.
    assert.equal(
      await app.run(() =>
        [...document.querySelectorAll(".pane-wrap:not(.hidden) *")].some((el) => el.scrollTop > 0),
      ),
      false,
    );
    const restart = await app.run(() => {
      const button = document.querySelector(".pane-config-foot button");
      const { x, y, width, height } = button.getBoundingClientRect();
      const point = {
        x: Math.round(x + width / 2),
        y: Math.round(y + height / 2),
      };
      return {
        ...point,
        hit: document.elementFromPoint(point.x, point.y) === button,
      };
    });
    assert.ok(restart.hit, "the restart button is the topmost element at its centre");
    await clickAt(app, restart);
    await patiently(async () => !(await present(app, ".pane-config")), "the settings to close");
    await patiently(async () => !(await paneView(app, "beta")).booting, "beta's new shell");
    await keysReach(app, "beta");
  });

  it("follow their pane when the window changes size", async () => {
    await openPaneSettings(app, "beta");
    const before = await rectOf(app, ".pane-config");
    await app.driver.manage().window().setRect({ width: 700, height: 500 });
    let last;
    const after = await patiently(async () => {
      const box = await rectOf(app, ".pane-config");
      const pane = await paneView(app, "beta");
      last = { box, pane: pane.rect };
      // Inset 6 from the pane's sides, and still inside the smaller window.
      return (
        Math.abs(box.w - (pane.rect.w - 12)) < 1 &&
        Math.abs(box.x - (pane.rect.x + 6)) < 1 &&
        box.y + box.h <= pane.rect.y + pane.rect.h &&
        box
      );
    }, "the settings to follow the pane").catch((error) => {
      throw new Error(`${error.message}; last ${JSON.stringify(last)}`);
    });
    assert.ok(after.w < before.w, `${after.w} < ${before.w}`);
    await escapeCloses(app, ".pane-config", "the settings", "beta");
  });
});

describe("closing menus and dialogs", () => {
  let app;
  before(async () => {
    app = await startWithLayout(
      split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
      ALPHA,
    );
    await patiently(
      async () => (await paneViews(app)).every((pane) => !pane.booting && /\S/.test(pane.screen)),
      "both shells",
    );
    await keysReach(app, "alpha");
  });
  after(() => app.endAndRemoveFolders());

  const centre = async (selector) => {
    const box = await rectOf(app, selector);
    return {
      x: Math.round(box.x + box.w / 2),
      y: Math.round(box.y + box.h / 2),
    };
  };

  async function rightClickHeader() {
    pressReally(at((await paneView(app, "alpha")).header, 0.45, 0.5), 3);
    await patiently(() => present(app, ".ctx-menu"), "the context menu");
  }

  async function openNewTabMenu() {
    pressReally(await centre(".newtab.caret"));
    await patiently(() => present(app, ".newtab-menu"), "the new-tab menu");
  }

  it("Escape closes the context menu", async () => {
    await rightClickHeader();
    await escapeCloses(app, ".ctx-menu", "the context menu", "alpha");
  });

  it("Escape closes the About box", async () => {
    await rightClickHeader();
    pressReally(await centre(".ctx-menu > button:last-of-type"));
    await patiently(() => present(app, ".about-dialog"), "the About box");
    await escapeCloses(app, ".about-dialog", "the About box", "alpha");
  });

  it("Escape closes the new-tab menu", async () => {
    await openNewTabMenu();
    await escapeCloses(app, ".newtab-menu", "the new-tab menu", "alpha");
  });

  it("a press on a terminal outside the new-tab menu closes it, and that terminal takes the keys", async () => {
    await openNewTabMenu();
    // Into beta's terminal, to the side of the menu.
    pressReally(at((await paneView(app, "beta")).body, 0.5, 0.5));
    await patiently(
      async () => !(await present(app, ".newtab-menu")),
      "the press outside to close it",
    );
    await typedKeysReach(app, "beta");
  });

  it("Escape closes the profile manager", async () => {
    await openNewTabMenu();
    pressReally(await centre(".newtab-menu-manage"));
    await patiently(() => present(app, ".profile-manager"), "the profile manager");
    // Keys typed while it is open stay out of the shell.
    typeReally("q");
    await escapeCloses(app, ".profile-manager", "the profile manager", "beta");
    assert.doesNotMatch((await paneView(app, "beta")).screen, /qecho/);
  });
});

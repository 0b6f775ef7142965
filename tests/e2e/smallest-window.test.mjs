// The 480 × 320 window, in the real window with real X input: with a dozen profiles the profile menu
// stays inside the window and its last entry opens the profile manager; the pane settings stay below
// the title bar and inside the window, and their last button is reached by scrolling them.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const PANE = "0a1fa000-0000-4000-8000-00000000000a";
const PROFILES = 12;
const PATIENT_MS = 90000;
const patiently = (condition, message) => waitFor(condition, { timeout: PATIENT_MS, message });

/** A start on one pane with `PROFILES` profiles. */
async function startWithProfiles() {
  const folders = freshFolders();
  const folder = join(folders.config, "com.tavic.paneloom");
  mkdirSync(folder, { recursive: true });
  const profiles = Array.from({ length: PROFILES }, (_, i) => ({
    id: `p${i}`,
    name: `profile ${i}`,
    shellId: "bash",
  }));
  writeFileSync(
    join(folder, "profiles.json"),
    JSON.stringify({ schemaVersion: 1, defaultProfileId: "p0", profiles }),
  );
  const tree = { kind: "leaf", id: PANE, profileId: "p0", title: "alpha" };
  writeFileSync(
    join(folder, "workspace.json"),
    JSON.stringify({
      schemaVersion: 1,
      activeTabId: "t",
      tabs: [{ id: "t", title: "work", activeLeafId: PANE, tree }],
    }),
  );
  const app = await startApp({ folders });
  await patiently(() => app.run(() => document.querySelector(".pane") !== null), "the pane");
  return app;
}

/** An element's box, whether it is topmost at its centre, and the window's and title bar's size. */
function layoutOf(app, selector) {
  return app.run((css) => {
    const element = document.querySelector(css);
    if (!element) return null;
    const { x, y, width, height } = element.getBoundingClientRect();
    const centre = { x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
    const top = document.elementFromPoint(centre.x, centre.y);
    return {
      box: { x, y, right: x + width, bottom: y + height },
      centre,
      hit: top !== null && (top === element || element.contains(top)),
      window: { width: innerWidth, height: innerHeight },
      titleBarBottom: document.querySelector(".titlebar").getBoundingClientRect().bottom,
    };
  }, selector);
}

const inside = ({ box, window }) =>
  box.x >= -0.5 && box.y >= -0.5 && box.right <= window.width + 0.5 && box.bottom <= window.height + 0.5;

function pressReally({ x, y }) {
  const window = x11.mainWindowGeometry();
  x11.click(window.x + x, window.y + y);
}

describe("the smallest window", () => {
  let app;
  before(async () => {
    app = await startWithProfiles();
    const [id] = await patiently(() => x11.windowIds().length > 0 && x11.windowIds(), "the window");
    x11.resize(id, 480, 320);
    await patiently(
      () => app.run(() => innerWidth === 480 && innerHeight === 320),
      "the window at 480 × 320",
    );
  });
  after(() => app.endAndRemoveFolders());

  it("keeps the profile menu inside the window and its last entry opens the profile manager", async () => {
    pressReally((await layoutOf(app, ".newtab.caret")).centre);
    const menu = await patiently(() => layoutOf(app, ".newtab-menu"), "the profile menu");
    assert.ok(inside(menu), `the menu ${JSON.stringify(menu)}`);
    const manage = await layoutOf(app, ".newtab-menu-manage");
    assert.ok(inside(manage) && manage.hit, `the manager entry ${JSON.stringify(manage)}`);
    // The profiles scroll: the last one is there to be scrolled to.
    const last = await app.run(() => {
      const entries = document.querySelectorAll(".newtab-menu-list button");
      entries[entries.length - 1].scrollIntoView({ block: "nearest" });
      return entries.length;
    });
    assert.equal(last, PROFILES);
    const lastProfile = await layoutOf(app, ".newtab-menu-list button:last-child");
    assert.ok(inside(lastProfile) && lastProfile.hit, `the last profile ${JSON.stringify(lastProfile)}`);
    pressReally(manage.centre);
    await patiently(
      () => app.run(() => document.querySelector(".profile-manager") !== null),
      "the manager entry's click to open the profile manager",
    );
    x11.key("Escape");
    await patiently(
      () => app.run(() => document.querySelector(".profile-manager") === null),
      "Escape to close the profile manager",
    );
  });

  it("keeps the pane settings below the title bar, and their last button within reach", async () => {
    pressReally((await layoutOf(app, ".pane-header-btn")).centre);
    const popover = await patiently(() => layoutOf(app, ".pane-config"), "the pane settings");
    assert.ok(inside(popover), `the settings ${JSON.stringify(popover)}`);
    assert.ok(
      popover.box.y >= popover.titleBarBottom - 0.5,
      `the settings ${JSON.stringify(popover.box)} over the title bar`,
    );
    await app.run(() => {
      const element = document.querySelector(".pane-config");
      element.scrollTop = element.scrollHeight;
    });
    const restart = await patiently(async () => {
      const now = await layoutOf(app, ".pane-config-foot button");
      return now.hit && now;
    }, "the restart button in sight once the settings are scrolled");
    assert.ok(
      restart.box.bottom <= popover.box.bottom + 0.5 && inside(restart),
      `the restart button ${JSON.stringify(restart.box)} in ${JSON.stringify(popover.box)}`,
    );
    x11.key("Escape");
    await patiently(
      () => app.run(() => document.querySelector(".pane-config") === null),
      "Escape to close the settings",
    );
  });
});

// The keyboard's focus in the real window: Tab through the profile manager and the pane settings
// always shows which control has the keys (an accent ring on buttons, drop-downs and check boxes, the
// accent border on fields), and a press of the mouse on a control shows no ring. Keys and presses go
// through the X server, as a user's do.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import { leaf, paneView, startWithLayout } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const ALPHA = "0a1fa000-0000-4000-8000-00000000000a";
const ACCENT = "rgb(76, 194, 255)";
const PATIENT_MS = 90000;
const patiently = (condition, message) => waitFor(condition, { timeout: PATIENT_MS, message });

/** The element that has the keys, and how it shows it; null while the page itself has them. */
function focused(app) {
  return app.run(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return null;
    const style = getComputedStyle(element);
    const field =
      element.tagName === "TEXTAREA" ||
      (element.tagName === "INPUT" && element.type !== "checkbox");
    // Its place in the page tells two alike fields apart.
    const place = [...document.querySelectorAll("*")].indexOf(element);
    return {
      what: `${element.tagName.toLowerCase()}.${element.className}:${element.textContent.slice(0, 20)}#${place}`,
      field,
      ring: style.outlineStyle !== "none" && style.outlineWidth !== "0px" ? style.outlineColor : null,
      border: style.borderTopColor,
      visible: Number(style.opacity) > 0,
    };
  });
}

/** The centre of the first element `selector` names, in the page. */
function centreOf(app, selector) {
  return app.run((css) => {
    const { x, y, width, height } = document.querySelector(css).getBoundingClientRect();
    return { x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
  }, selector);
}

function pressReally({ x, y }) {
  const window = x11.mainWindowGeometry();
  x11.click(window.x + x, window.y + y);
}

/** Tabs `count` times; every stop shows it has the keys. Answers the controls passed. */
async function tabThrough(app, count) {
  const passed = [];
  let previous = (await focused(app))?.what ?? null;
  for (let i = 0; i < count; i++) {
    x11.key("Tab");
    const now = await patiently(async () => {
      const current = await focused(app);
      return current && current.what !== previous && current;
    }, `Tab ${i + 1} to move the focus on from ${previous}`);
    previous = now.what;
    passed.push(now.what);
    if (now.field) assert.equal(now.border, ACCENT, `the field ${now.what} shows no accent border`);
    else assert.equal(now.ring, ACCENT, `${now.what} has the keys and shows no ring`);
    assert.ok(now.visible, `${now.what} has the keys while invisible`);
  }
  return passed;
}

describe("the keyboard's focus", () => {
  let app;
  before(async () => {
    app = await startWithLayout(leaf(ALPHA, "alpha"), ALPHA);
    await patiently(async () => !(await paneView(app, "alpha")).booting, "alpha's shell");
  });
  after(() => app.endAndRemoveFolders());

  it("shows on every control Tab reaches in the profile manager, and not after a press of the mouse", async () => {
    pressReally(await centreOf(app, ".newtab.caret"));
    await patiently(() => app.run(() => !!document.querySelector(".newtab-menu")), "the menu");
    pressReally(await centreOf(app, ".newtab-menu-manage"));
    await patiently(
      () => app.run(() => document.activeElement?.classList.contains("profile-manager")),
      "the profile manager to take the keys",
    );
    try {
      const passed = await tabThrough(app, 10);
      assert.ok(
        passed.some((what) => what.startsWith("button.pm-list-item")) &&
          passed.some((what) => what.startsWith("select")),
        `Tab passed ${passed.join(", ")}`,
      );
      // The mouse: a press on a profile of the list gives it the keys without a ring.
      pressReally(await centreOf(app, ".pm-list-item"));
      const pressed = await patiently(async () => {
        const now = await focused(app);
        return now?.what.startsWith("button.pm-list-item") && now;
      }, "the pressed profile to take the keys");
      assert.equal(pressed.ring, null, "a press of the mouse drew a ring");
    } finally {
      // Closed whatever happened, so that the next journey starts on the bare window.
      x11.key("Escape");
      await patiently(
        () => app.run(() => !document.querySelector(".profile-manager")),
        "Escape to close the profile manager",
      );
    }
  });

  it("shows on every control Tab reaches in the pane settings", async () => {
    pressReally(await centreOf(app, ".pane-header-btn"));
    await patiently(() => app.run(() => !!document.querySelector(".pane-config")), "the settings");
    // From its first field on, as a user who clicked into it and goes on with the keyboard.
    pressReally(await centreOf(app, ".pane-config input"));
    await patiently(
      () => app.run(() => document.activeElement === document.querySelector(".pane-config input")),
      "the pressed field to take the keys",
    );
    const passed = await tabThrough(app, 4);
    assert.ok(
      passed.some((what) => what.startsWith("textarea")) &&
        passed.some((what) => what.startsWith("input.:")) &&
        passed.some((what) => what.startsWith("button")),
      `Tab passed ${passed.join(", ")}`,
    );
    x11.key("Escape");
    await patiently(
      () => app.run(() => !document.querySelector(".pane-config")),
      "Escape to close the settings",
    );
  });
});

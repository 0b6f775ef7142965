// The ring and the keys in the real window: the pane drawn as active is the pane whose terminal takes
// the typed keys, at start, after Alt+Arrow, a click, Tab, a restart and a press on a header, and the
// pane that Ctrl+Shift+W closes is that same pane.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import { Key } from "selenium-webdriver";
import {
  at,
  clickAt,
  ctrlShift,
  leaf,
  paneView,
  paneViews,
  split,
  startWithLayout,
  type,
} from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { waitFor } from "./lib/wait.mjs";

const ALPHA = "0a1fa000-0000-4000-8000-00000000000a";
const BETA = "0b2eb000-0000-4000-8000-00000000000b";

async function chord(app, modifier, key) {
  await app.driver
    .actions()
    .keyDown(modifier)
    .sendKeys(key)
    .keyUp(modifier)
    .perform();
}

let marks = 0;

/** Shells start and answer slowly on a loaded machine; what is checked here is where the keys go. */
const PATIENT_MS = 90000;

function waitForPane(app, title, accept, message) {
  return waitFor(async () => accept(await paneView(app, title)), {
    timeout: PATIENT_MS,
    message,
  });
}

/**
 * Waits until `title` is the one pane with the ring and the keyboard focus, its shell drawn; then types
 * a command and checks that it is answered in that pane and nowhere else.
 */
async function keysGoTo(app, title, step) {
  const patient = { timeout: PATIENT_MS };
  let last;
  await waitFor(
    async () => {
      last = await paneViews(app);
      return last.every(
        (pane) =>
          pane.focused === (pane.title === title) &&
          pane.terminalFocused === (pane.title === title) &&
          !pane.booting &&
          /\S/.test(pane.screen),
      );
    },
    { ...patient, message: `the ring and the keys on ${title} ${step}` },
  ).catch((error) => {
    const seen = last?.map(
      ({ title: t, focused, terminalFocused, booting }) => ({
        t,
        focused,
        terminalFocused,
        booting,
      }),
    );
    throw new Error(
      `${error.message}; the panes showed ${JSON.stringify(seen)}`,
    );
  });
  const mark = `mark-${++marks}`;
  await type(app, `echo ${mark}-$((40+2))\n`);
  await waitForPane(
    app,
    title,
    (pane) => pane.screen.includes(`${mark}-42`),
    `${title} to answer ${mark}`,
  );
  for (const other of await paneViews(app)) {
    if (other.title !== title)
      assert.ok(
        !other.screen.includes(`${mark}-42`),
        `${other.title} got ${mark}`,
      );
  }
}

describe("the ring and the keys", () => {
  let app;
  before(async () => {
    // Alpha is the active pane but not the last in the tree's order, where the focus used to end.
    app = await startWithLayout(
      split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
      ALPHA,
    );
  });
  after(() => app.endAndRemoveFolders());

  it("at start the active pane's terminal takes the keys", async () => {
    await keysGoTo(app, "alpha", "at start");
  });

  it("Alt+Right and Alt+Left move the keys with the ring", async () => {
    await chord(app, Key.ALT, Key.ARROW_RIGHT);
    await keysGoTo(app, "beta", "after Alt+Right");
    await chord(app, Key.ALT, Key.ARROW_LEFT);
    await keysGoTo(app, "alpha", "after Alt+Left");
  });

  it("a click into a terminal moves the ring to it", async () => {
    await clickAt(app, at((await paneView(app, "beta")).body, 0.5, 0.5));
    await keysGoTo(app, "beta", "after a click into it");
  });

  it("a press on the active pane's header leaves the keys in its terminal", async () => {
    await clickAt(app, at((await paneView(app, "alpha")).header, 0.45, 0.5));
    await keysGoTo(app, "alpha", "after a press on its header");
    // Two presses close together are a double click, which starts renaming the pane instead.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await clickAt(app, at((await paneView(app, "alpha")).header, 0.45, 0.5));
    await keysGoTo(app, "alpha", "after a second press on its header");
  });

  it("Tab from the search field into the other terminal moves the ring there", async () => {
    await ctrlShift(app, "f");
    await waitForPane(
      app,
      "alpha",
      (pane) => pane.searchFocused,
      "alpha's search field",
    );
    let landed = false;
    for (let press = 0; press < 12 && !landed; press++) {
      await type(app, Key.TAB);
      landed = await app.run(
        () =>
          document.activeElement?.shadowRoot?.activeElement?.classList.contains(
            "xterm-helper-textarea",
          ) &&
          document.activeElement
            .closest(".pane")
            .querySelector(".pane-header-title").textContent === "beta",
      );
    }
    assert.ok(landed, "Tab reached beta's terminal");
    await keysGoTo(app, "beta", "after Tab into it");
  });

  it("a restart from the pane settings leaves the keys in the restarted pane", async () => {
    const alpha = await paneView(app, "alpha");
    // The settings button shows once the header is hovered.
    const button = await app.run(() => {
      const header = [...document.querySelectorAll(".pane-header")].find(
        (h) => h.querySelector(".pane-header-title").textContent === "alpha",
      );
      const { x, y, width, height } = header
        .querySelector(".pane-header-btn")
        .getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2 };
    });
    await clickAt(app, at(alpha.header, 0.45, 0.5));
    await clickAt(app, { x: Math.round(button.x), y: Math.round(button.y) });
    const restart = await waitFor(
      () =>
        app.run(() => {
          const box = document
            .querySelector(".pane-config-foot button")
            ?.getBoundingClientRect();
          return (
            box && {
              x: Math.round(box.x + box.width / 2),
              y: Math.round(box.y + box.height / 2),
            }
          );
        }),
      { timeout: PATIENT_MS, message: "the pane settings" },
    );
    await clickAt(app, restart);
    await waitFor(
      () => app.run(() => document.querySelector(".pane-config") === null),
      {
        timeout: PATIENT_MS,
        message: "the pane settings to close",
      },
    );
    await keysGoTo(app, "alpha", "after its restart");
  });

  it("the key after an exit restarts the pane with the keys in it", async () => {
    await clickAt(app, at((await paneView(app, "beta")).body, 0.5, 0.5));
    await keysGoTo(app, "beta", "before its exit");
    await type(app, "exit 3\n");
    await waitForPane(
      app,
      "beta",
      (pane) => /exited with code 3/.test(pane.screen),
      "beta's exit line",
    );
    await type(app, "x");
    await keysGoTo(app, "beta", "after its restart by a key");
  });

  it("Ctrl+Shift+W closes the pane that takes the keys, and the keys go to the one left", async () => {
    await chord(app, Key.ALT, Key.ARROW_LEFT);
    await keysGoTo(app, "alpha", "before closing it");
    await ctrlShift(app, "w");
    await waitFor(async () => (await paneViews(app)).length === 1, {
      timeout: PATIENT_MS,
      message: "one pane left",
    });
    assert.equal((await paneViews(app))[0].title, "beta");
    await keysGoTo(app, "beta", "after the other pane closed");
  });
});

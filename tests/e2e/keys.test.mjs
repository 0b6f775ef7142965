// Where the keys and the pointer's clicks go in the real window, with every press and key sent
// through the X server as a user's are: after the window buttons, after Escape in a rename field,
// after a split and a drop (one focused cursor), after a tab has been dragged and on a middle click.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import {
  at,
  leaf,
  paneView,
  paneViews,
  settle,
  split,
  startWithLayout,
} from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const ALPHA = "0a1fa000-0000-4000-8000-00000000000a";
const BETA = "0b2eb000-0000-4000-8000-00000000000b";

/** Shells start and answer slowly on a loaded machine. */
const PATIENT_MS = 90000;
const patiently = (condition, message) =>
  waitFor(condition, { timeout: PATIENT_MS, message });

/** The app's window; a drag and drop shows a small window of the same name for its picture. */
function mainWindow() {
  return waitFor(
    () => x11.windowIds().find((id) => x11.geometry(id).width > 100),
    { message: "the main window" },
  );
}

/** A press of `button` at a point of the page, through the X server. */
async function press(point, { button = 1, count = 1 } = {}) {
  const origin = x11.geometry(await mainWindow());
  x11.click(origin.x + point.x, origin.y + point.y, { button, count });
}


/** The centre of the element at `index` of those that `selector` matches, or null. */
function centreOf(app, selector, index = 0) {
  return app.run(
    (css, i) => {
      const element = document.querySelectorAll(css)[i];
      if (!element) return null;
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
    },
    selector,
    index,
  );
}

let marks = 0;

/** Types a command without waiting first; it must be answered in the pane `title` and nowhere else. */
async function typedKeysReach(app, title, step) {
  const mark = `mark-${++marks}`;
  x11.type(`echo ${mark}-$((40+2))\n`);
  await patiently(
    async () => (await paneView(app, title)).screen.includes(`${mark}-42`),
    `${title} to answer ${mark} ${step}`,
  );
  for (const other of await paneViews(app)) {
    if (other.title !== title)
      assert.ok(
        !other.screen.includes(`${mark}-42`),
        `${other.title} got ${mark} ${step}`,
      );
  }
}

/** Starts on alpha | beta, both shells drawn, alpha's terminal with the keys. */
/** The single pane alpha, once its shell has started. */
async function startAlphaAlone() {
  const app = await startWithLayout(leaf(ALPHA, "alpha"), ALPHA);
  await patiently(async () => !(await paneView(app, "alpha")).booting, "alpha's shell");
  return app;
}

async function startTwoPanes() {
  const app = await startWithLayout(
    split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
    ALPHA,
  );
  await patiently(
    async () =>
      (await paneViews(app)).every(
        (pane) => !pane.booting && /\S/.test(pane.screen),
      ),
    "both shells",
  );
  await patiently(
    async () => (await paneView(app, "alpha")).terminalFocused,
    "alpha's keys",
  );
  return app;
}

describe("the keys after the window buttons", () => {
  let app;
  let id;
  before(async () => {
    app = await startTwoPanes();
    id = await mainWindow();
  });
  after(() => app.endAndRemoveFolders());

  const hidden = () => x11.isHidden(id);

  it("maximise and restore leave the keys in the active pane, and Enter does not press them again", async () => {
    await press(await centreOf(app, ".wc", 1));
    await patiently(() => x11.isMaximized(id), "the window to maximise");
    await typedKeysReach(app, "alpha", "after maximise");
    assert.ok(
      x11.isMaximized(id),
      "the Enter typed after maximise restored the window",
    );

    await press(await centreOf(app, ".wc", 1));
    await patiently(() => !x11.isMaximized(id), "the window to restore");
    await typedKeysReach(app, "alpha", "after restore");
    assert.ok(
      !x11.isMaximized(id),
      "the Enter typed after restore maximised the window",
    );
  });

  it("after minimise and coming back, a typed command runs in the active pane and the window stays", async () => {
    await press(await centreOf(app, ".wc", 0));
    await patiently(hidden, "the window to minimise");
    x11.activate(id);
    await patiently(() => !hidden(), "the window to come back");
    await typedKeysReach(app, "alpha", "after minimise");
    assert.ok(
      !hidden(),
      "the Enter typed after coming back minimised the window again",
    );
  });
});

describe("Escape in a rename field", () => {
  let app;
  before(async () => {
    app = await startTwoPanes();
  });
  after(() => app.endAndRemoveFolders());

  const fieldOpen = (css) =>
    app.run((selector) => document.activeElement?.matches(selector), css);

  it("of a pane gives the keys back to the active pane's terminal and keeps the title", async () => {
    await press(await centreOf(app, ".pane-header-title"), { count: 2 });
    await patiently(
      () => fieldOpen(".pane-header-rename"),
      "the pane's rename field",
    );
    x11.type("discarded");
    x11.key("Escape");
    await typedKeysReach(
      app,
      "alpha",
      "after Escape in the pane's rename field",
    );
    assert.deepEqual(
      (await paneViews(app)).map((pane) => pane.title),
      ["alpha", "beta"],
    );
  });

  it("of a tab gives the keys back to the active pane's terminal and keeps the title", async () => {
    await press(await centreOf(app, ".tab-title"), { count: 2 });
    await patiently(() => fieldOpen(".tab-rename"), "the tab's rename field");
    x11.type("discarded");
    x11.key("Escape");
    await typedKeysReach(
      app,
      "alpha",
      "after Escape in the tab's rename field",
    );
    assert.equal(
      await app.run(() => document.querySelector(".tab-title")?.textContent),
      "work",
    );
  });
});

/**
 * Each terminal of the shown tab: whether it draws the emulator's focused cursor (the blinking bar; an
 * unfocused one is drawn as an outline) and whether its input has the keyboard focus.
 */
function cursors(app) {
  return app.run(() =>
    [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].map(
      (pane) => ({
        title: pane.querySelector(".pane-header-title")?.textContent ?? "",
        // Each terminal's elements are in its surface's own tree.
        ...((terminal) => ({
          focusedCursor:
            terminal?.querySelector(".xterm-cursor.xterm-cursor-bar") != null ||
            terminal?.querySelector(".xterm-cursor.xterm-cursor-blink") != null,
          hasKeys:
            terminal?.activeElement?.classList.contains("xterm-helper-textarea") ??
            false,
        }))(pane.querySelector(".terminal-surface")?.shadowRoot),
      }),
    ),
  );
}

/** Waits until one terminal, and only it, has the keys; then checks it alone draws a focused cursor. */
async function oneFocusedCursor(app, step) {
  let seen;
  await patiently(async () => {
    seen = await cursors(app);
    return seen.filter((pane) => pane.hasKeys).length === 1;
  }, `one terminal with the keys ${step}`);
  // The emulator draws the cursor's state at the next frames.
  await settle(app);
  await settle(app);
  seen = await cursors(app);
  const drawnFocused = seen
    .filter((pane) => pane.focusedCursor)
    .map((pane) => pane.title);
  const withKeys = seen
    .filter((pane) => pane.hasKeys)
    .map((pane) => pane.title);
  assert.deepEqual(
    drawnFocused,
    withKeys,
    `focused cursors ${step}: ${JSON.stringify(seen)}`,
  );
}

describe("one focused cursor", () => {
  let app;
  before(async () => {
    app = await startTwoPanes();
    await oneFocusedCursor(app, "at start");
  });
  after(() => app.endAndRemoveFolders());

  it("after a split by the keyboard, only the new pane draws it", async () => {
    x11.key("alt+shift+equal");
    await patiently(
      async () => (await paneViews(app)).length === 3,
      "the new pane",
    );
    await oneFocusedCursor(app, "after the split");
    assert.ok(
      (await cursors(app)).find((pane) => pane.hasKeys).title !== "alpha",
    );
  });

  it("after a drop, only the dropped pane draws it", async () => {
    const beta = await paneView(app, "beta");
    const alpha = await paneView(app, "alpha");
    const from = at(beta.header, 0.45, 0.5);
    const to = at(alpha.body, 0.5, 0.85);
    const origin = x11.geometry(await mainWindow());
    x11.drag(
      origin.x + from.x,
      origin.y + from.y,
      to.x - from.x,
      to.y - from.y,
    );
    await patiently(async () => {
      const views = await paneViews(app);
      const [a, b] = ["alpha", "beta"].map((title) =>
        views.find((view) => view.title === title),
      );
      // Beta now stands below alpha.
      return b.rect.y > a.rect.y + 10 && Math.abs(b.rect.x - a.rect.x) < 1;
    }, "beta to be dropped below alpha");
    await oneFocusedCursor(app, "after the drop");
    assert.equal(
      (await cursors(app)).find((pane) => pane.hasKeys).title,
      "beta",
    );
  });
});

/**
 * The web view's own drag and drop takes its time to start and to see the target: a press, a slow
 * sideways move of `dx`, a rest over the target, then the release.
 */
function dragSlowly(x, y, dx) {
  const args = [
    "mousemove",
    String(x),
    String(y),
    "sleep",
    "0.2",
    "mousedown",
    "1",
    "sleep",
    "0.3",
  ];
  for (let step = 1; step <= 30; step++)
    args.push(
      "mousemove",
      String(Math.round(x + (dx * step) / 30)),
      String(y),
      "sleep",
      "0.05",
    );
  args.push(
    "mousemove",
    String(x + dx + 1),
    String(y),
    "sleep",
    "0.5",
    "mouseup",
    "1",
  );
  x11.xdotool(args);
}

describe("tabs after a tab drag", () => {
  let app;
  before(async () => {
    app = await startAlphaAlone();
    for (let tabs = 2; tabs <= 3; tabs++) {
      await press(await centreOf(app, ".newtab"));
      await patiently(
        () =>
          app.run((n) => document.querySelectorAll(".tab").length === n, tabs),
        `tab ${tabs}`,
      );
    }
  });
  after(() => app.endAndRemoveFolders());

  const strip = () =>
    app.run(() =>
      [...document.querySelectorAll(".tab")].map((tab) => ({
        title: tab.querySelector(".tab-title")?.textContent,
        active: tab.classList.contains("active"),
      })),
    );

  it("the first click after dragging a tab activates the tab clicked", async () => {
    const first = await centreOf(app, ".tab", 0);
    const third = await centreOf(app, ".tab", 2);
    const origin = x11.geometry(await mainWindow());
    dragSlowly(origin.x + first.x, origin.y + first.y, third.x - first.x);
    await patiently(
      async () => (await strip())[2].title === "work",
      "the dragged tab at the end",
    );
    for (const index of [0, 1]) {
      await press(await centreOf(app, ".tab", index));
      let last;
      await waitFor(
        async () => {
          last = await strip();
          return last[index].active;
        },
        { timeout: 5000, message: `a click on tab ${index} to activate it` },
      ).catch((error) => {
        throw new Error(
          `${error.message}; the strip showed ${JSON.stringify(last)}`,
        );
      });
    }
  });
});

describe("a middle click in a terminal", () => {
  let app;
  before(async () => {
    app = await startAlphaAlone();
    await patiently(
      async () => (await paneView(app, "alpha")).terminalFocused,
      "alpha's keys",
    );
    x11.type("clear; echo see https://example.com/page for more\n");
    await patiently(
      async () =>
        /^see https:\/\/example\.com\/page for more/m.test(
          (await paneView(app, "alpha")).screen,
        ),
      "the link on the screen",
    );
    // Text on both selections the web view could paste: the clipboard and the primary selection.
    const filled = await app.run(async () => {
      // The terminal's input, in its surface's own tree.
      const terminal = document.activeElement.shadowRoot.activeElement;
      await navigator.clipboard.writeText("echo from-clipboard\n");
      const field = document.createElement("textarea");
      field.value = "echo from-primary\n";
      document.body.append(field);
      field.focus();
      field.select();
      await new Promise((resolve) => setTimeout(resolve, 300));
      field.remove();
      terminal.focus();
      return document.activeElement.shadowRoot?.activeElement === terminal;
    });
    assert.ok(filled, "the terminal has the keys again");
  });
  after(() => app.endAndRemoveFolders());

  /** The client centre of the first character of `text` on alpha's screen. */
  const characterAt = (text) =>
    app.run((wanted) => {
      const rows = [...document.querySelectorAll(".terminal-surface")].flatMap(
        (surface) => [...surface.shadowRoot.querySelectorAll(".xterm-rows > div")],
      );
      for (const row of rows) {
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const offset = node.data.replace(/\u00a0/g, " ").indexOf(wanted);
          if (offset < 0) continue;
          const range = document.createRange();
          range.setStart(node, offset + 2);
          range.setEnd(node, offset + 3);
          const box = range.getBoundingClientRect();
          return {
            x: Math.round(box.x + box.width / 2),
            y: Math.round(box.y + box.height / 2),
          };
        }
      }
      return null;
    }, text);

  it("pastes nothing, on a link or on plain text, and types nothing into the shell", async () => {
    await press(await characterAt("https://example.com/page"), { button: 2 });
    await press(await characterAt("for more"), { button: 2 });
    // Answered only once every earlier input has reached the shell.
    await typedKeysReach(app, "alpha", "after the middle clicks");
    const { screen } = await paneView(app, "alpha");
    assert.doesNotMatch(screen, /from-clipboard|from-primary/);
  });
});

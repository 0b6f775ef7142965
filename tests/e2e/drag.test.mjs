// Rearranging panes in the real window with the real pointer: dragging a pane by its header onto an
// edge of another pane, releases that move nothing, dragging the separators, and the search bar of
// the active pane. Every journey checks what is drawn, what "workspace.json" holds, and that the
// shells run on with their text.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { Key } from "selenium-webdriver";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import {
  at,
  clickAt,
  ctrlShift,
  dragView,
  drawnShape,
  focusTerminal,
  highlights,
  leaf,
  paneView,
  paneViews,
  pressAndMove,
  release,
  runIn,
  savedTab,
  settle,
  shapeOf,
  shiftEnter,
  split,
  startWithLayout,
  type,
  waitForPane,
  waitForSavedTab,
} from "./drag-page.mjs";

const ALPHA = "0a1fa000-0000-4000-8000-00000000000a";
const BETA = "0b2eb000-0000-4000-8000-00000000000b";
const GAMMA = "0c3ec000-0000-4000-8000-00000000000c";

/** A press point on the header's free middle, away from the title's double-click and the buttons. */
const grip = (pane) => at(pane.header, 0.45, 0.5);

/** Waits for the drag to be over and its marks gone from the page. */
async function dragEnded(app) {
  await waitFor(
    async () => {
      const view = await dragView(app);
      return !view.dragging && view.ghost === null && view.overlays.length === 0;
    },
    { message: "the drag to end" },
  );
}

/** Waits for the drag to show `expected`; fails with the difference to what it last showed. */
async function expectDragView(app, expected) {
  let last;
  await waitFor(
    async () => {
      last = await dragView(app);
      return isDeepStrictEqual(last, expected);
    },
    { message: "the drag to show its target" },
  ).catch(() => assert.deepEqual(last, expected));
}

describe("dropping a pane onto another pane's edge", () => {
  let app;
  const pids = {};
  before(async () => {
    app = await startWithLayout(
      split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
      ALPHA,
    );
    for (const title of ["alpha", "beta"]) {
      [, pids[title]] = await runIn(app, title, "echo shell-$$", /^shell-(\d+)$/m);
    }
  });
  after(() => app.endAndRemoveFolders());

  // Alpha is dragged onto beta each time; whatever the two panes' arrangement, taking alpha out
  // leaves beta alone, so each drop gives the same arrangement from any two-pane layout.
  const drops = [
    {
      onto: "the right zone",
      edge: "right",
      target: (beta) => at(beta.rect, 0.85, 0.5),
      shape: "row(beta,alpha)",
    },
    {
      onto: "the top zone",
      edge: "top",
      target: (beta) => at(beta.rect, 0.5, 0.2),
      shape: "column(alpha,beta)",
    },
    {
      onto: "the left zone",
      edge: "left",
      target: (beta) => at(beta.rect, 0.15, 0.5),
      shape: "row(alpha,beta)",
    },
    {
      onto: "the bottom zone",
      edge: "bottom",
      target: (beta) => at(beta.rect, 0.5, 0.85),
      shape: "column(beta,alpha)",
    },
    {
      onto: "the header",
      edge: "top",
      target: (beta) => at(beta.header, 0.3, 0.5),
      shape: "column(alpha,beta)",
    },
    // From column(alpha,beta) with its separator moved: the same arrangement under a new split,
    // its sizes back at 50 / 50.
    {
      onto: "the top zone after a separator drag",
      resizeFirst: true,
      edge: "top",
      target: (beta) => at(beta.rect, 0.5, 0.2),
      shape: "column(alpha,beta)",
    },
  ];

  /** Drags the one separator 80 px right and down, and waits for the uneven sizes to be saved. */
  async function moveSeparator() {
    const handle = await app.run(() => {
      const { x, y, width, height } = document
        .querySelector(".resize-handle")
        .getBoundingClientRect();
      return { x, y, w: width, h: height };
    });
    const from = at(handle, 0.5, 0.5);
    await pressAndMove(app, from, { x: from.x + 80, y: from.y + 80 });
    await release(app);
    await waitForSavedTab(app, (tab) => tab.tree.sizes[0] > 55, "uneven sizes in workspace.json");
  }

  for (const [index, drop] of drops.entries()) {
    it(`dropping alpha on beta's ${drop.onto} gives ${drop.shape}, both shells running on`, async () => {
      const tag = `t${index}`;
      await runIn(
        app,
        "alpha",
        `clear; echo before-${tag}-a-$$`,
        new RegExp(`^before-${tag}-a-${pids.alpha}$`, "m"),
      );
      await runIn(
        app,
        "beta",
        `clear; echo before-${tag}-b-$$`,
        new RegExp(`^before-${tag}-b-${pids.beta}$`, "m"),
      );
      if (drop.resizeFirst) await moveSeparator();
      const splitBefore = savedTab(app).tree.id;

      const from = grip(await paneView(app, "alpha"));
      const to = drop.target(await paneView(app, "beta"));
      await pressAndMove(app, from, to);
      try {
        await expectDragView(app, {
          dragging: true,
          ghost: { text: "alpha", transform: `translate(${to.x + 14}px, ${to.y + 14}px)` },
          overlays: ["beta"],
          active: [`beta:${drop.edge}`],
        });
      } finally {
        await release(app);
      }
      await dragEnded(app);

      const drawn = await waitFor(
        async () => {
          const views = await paneViews(app);
          return drawnShape(views) === drop.shape && views;
        },
        { message: `the panes drawn as ${drop.shape}` },
      );
      const [first, second] = drop.shape.startsWith("row")
        ? [...drawn].sort((a, b) => a.rect.x - b.rect.x)
        : [...drawn].sort((a, b) => a.rect.y - b.rect.y);
      const along = drop.shape.startsWith("row") ? "w" : "h";
      assert.ok(
        Math.abs(first.rect[along] - second.rect[along]) <= 1,
        `the new split halves its area: ${first.rect[along]} / ${second.rect[along]}`,
      );
      assert.deepEqual(
        drawn.filter((view) => view.focused).map((view) => view.title),
        ["alpha"],
        "the dragged pane is the active pane",
      );

      const saved = await waitForSavedTab(
        app,
        (tab) => shapeOf(tab.tree) === drop.shape && tab.tree.id !== splitBefore,
        `workspace.json to hold ${drop.shape} under a new split`,
      );
      assert.deepEqual(saved.tree.sizes, [50, 50]);
      const ids = { alpha: ALPHA, beta: BETA };
      const order = /\((\w+),(\w+)\)/.exec(drop.shape).slice(1);
      assert.deepEqual(
        saved.tree.children.map((child) => child.id),
        order.map((title) => ids[title]),
        "the panes keep their ids",
      );
      assert.equal(saved.activeLeafId, ALPHA);

      // Each pane keeps its terminal's text and the same shell, which still answers.
      assert.match(
        (await paneView(app, "alpha")).screen,
        new RegExp(`^before-${tag}-a-${pids.alpha}$`, "m"),
      );
      assert.match(
        (await paneView(app, "beta")).screen,
        new RegExp(`^before-${tag}-b-${pids.beta}$`, "m"),
      );
      await runIn(
        app,
        "alpha",
        `echo after-${tag}-a-$$`,
        new RegExp(`^after-${tag}-a-${pids.alpha}$`, "m"),
      );
      await runIn(
        app,
        "beta",
        `echo after-${tag}-b-$$`,
        new RegExp(`^after-${tag}-b-${pids.beta}$`, "m"),
      );
    });
  }
});

describe("releases that move nothing", () => {
  let app;
  before(async () => {
    app = await startWithLayout(
      split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
      BETA,
    );
  });
  after(() => app.endAndRemoveFolders());

  // Each gesture presses alpha's header; `to` is where the pointer is released, `drags` whether the
  // drag begins on the way (4 px from the press point is enough).
  const gestures = [
    { name: "over alpha itself", to: (alpha) => at(alpha.body, 0.5, 0.6), drags: true },
    {
      name: "over the middle of beta, outside its four zones",
      to: (alpha, beta) => at(beta.rect, 0.5, 0.5),
      drags: true,
    },
    {
      name: "over the title bar, outside every pane",
      to: (alpha) => at({ ...alpha.rect, y: 0, h: alpha.rect.y }, 0.5, 0.5),
      drags: true,
    },
    {
      name: "exactly 4 px from the press point",
      to: (alpha) => ({ x: grip(alpha).x + 4, y: grip(alpha).y }),
      drags: true,
    },
    {
      name: "3 px from the press point",
      to: (alpha) => ({ x: grip(alpha).x + 3, y: grip(alpha).y }),
      drags: false,
    },
  ];

  for (const gesture of gestures) {
    it(`a release ${gesture.name} only makes alpha the active pane`, async () => {
      // Beta active first, so the press on alpha's header has something to change.
      await focusTerminal(app, "beta");
      const before = await waitForSavedTab(
        app,
        (tab) => tab.activeLeafId === BETA,
        "beta active in workspace.json",
      );
      const viewsBefore = await paneViews(app);

      const alpha = await paneView(app, "alpha");
      const to = gesture.to(alpha, await paneView(app, "beta"));
      await pressAndMove(app, grip(alpha), to, { steps: gesture.drags ? 8 : 3 });
      try {
        if (gesture.drags) {
          // The ghost follows from the move after the one that began the drag; only its text counts here.
          const view = await waitFor(
            async () => {
              const shown = await dragView(app);
              return shown.ghost !== null && shown;
            },
            { message: "the ghost" },
          );
          assert.deepEqual(
            { ...view, ghost: view.ghost.text },
            { dragging: true, ghost: "alpha", overlays: ["beta"], active: [] },
          );
        } else {
          await settle(app);
          assert.deepEqual(
            await dragView(app),
            { dragging: false, ghost: null, overlays: [], active: [] },
            "no drag begins",
          );
        }
      } finally {
        await release(app);
      }
      await dragEnded(app);
      await settle(app);

      const viewsAfter = await paneViews(app);
      assert.deepEqual(
        viewsAfter.map((view) => [view.title, view.rect]),
        viewsBefore.map((view) => [view.title, view.rect]),
      );
      assert.deepEqual(
        viewsAfter.filter((view) => view.focused).map((view) => view.title),
        ["alpha"],
      );
      const saved = await waitForSavedTab(
        app,
        (tab) => tab.activeLeafId === ALPHA,
        "alpha active in workspace.json",
      );
      assert.deepEqual(saved.tree, before.tree);
    });
  }
});

describe("dragging a separator", () => {
  let app;
  before(async () => {
    const column = split("inner-1", "column", [leaf(BETA, "beta"), leaf(GAMMA, "gamma")]);
    app = await startWithLayout(split("outer-1", "row", [leaf(ALPHA, "alpha"), column]), ALPHA);
  });
  after(() => app.endAndRemoveFolders());

  const separator = (kind) =>
    app.run((cls) => {
      const { x, y, width, height } = document
        .querySelector(`.resize-handle.${cls}`)
        .getBoundingClientRect();
      return { x, y, w: width, h: height };
    }, kind);
  const savedSizes = (tab) => ({ outer: tab.tree.sizes, inner: tab.tree.children[1].sizes });
  const share = (first, second, along) =>
    (100 * first.rect[along]) / (first.rect[along] + second.rect[along]);
  const near = (actual, expected, tolerance, what) =>
    assert.ok(
      Math.abs(actual - expected) <= tolerance,
      `${what}: ${actual} is not within ${tolerance} of ${expected}`,
    );

  it("writes the side-by-side split's sizes once the drag ends, and the panes follow", async () => {
    const before = savedSizes(savedTab(app));
    assert.deepEqual(before, { outer: [50, 50], inner: [50, 50] });
    const handle = await separator("rh-vertical");
    const alphaBefore = await paneView(app, "alpha");
    const betaBefore = await paneView(app, "beta");
    const spare = alphaBefore.rect.w + betaBefore.rect.w; // the group less its separator
    const from = at(handle, 0.5, 0.5);

    await pressAndMove(app, from, { x: from.x - 200, y: from.y + 30 });
    try {
      // The panes follow while the button is down; the file waits for the release, well past its
      // 800 ms autosave delay.
      await waitForPane(
        app,
        "alpha",
        (view) => Math.abs(view.rect.w - (alphaBefore.rect.w - 200)) <= 1,
        "alpha to narrow during the drag",
      );
      // Past the autosave delay on the page's own clock, then one round trip through the host: a save
      // the drag had started would have been sent, and the host answers calls in order.
      await app.run(() => new Promise((resolve) => setTimeout(resolve, 2000)));
      assert.equal((await app.call("load_workspace")).ok, true);
      assert.deepEqual(savedSizes(savedTab(app)), before, "nothing is written during the drag");
    } finally {
      await release(app);
    }

    const saved = await waitForSavedTab(
      app,
      (tab) => tab.tree.sizes[0] !== 50,
      "the new sizes in workspace.json",
    );
    const [first, second] = saved.tree.sizes;
    near(
      first,
      (100 * (alphaBefore.rect.w - 200)) / spare,
      0.5,
      "the first share follows the pointer",
    );
    near(first + second, 100, 0.01, "the two shares fill the group");
    assert.deepEqual(saved.tree.children[1].sizes, [50, 50], "the stacked split is untouched");
    near(
      share(await paneView(app, "alpha"), await paneView(app, "beta"), "w"),
      first,
      0.3,
      "alpha's drawn share",
    );
  });

  it("writes the stacked split's sizes and leaves the other split's", async () => {
    const before = savedSizes(savedTab(app));
    const handle = await separator("rh-horizontal");
    const betaBefore = await paneView(app, "beta");
    const gammaBefore = await paneView(app, "gamma");
    const spare = betaBefore.rect.h + gammaBefore.rect.h;
    const from = at(handle, 0.5, 0.5);
    await pressAndMove(app, from, { x: from.x - 40, y: from.y + 120 });
    await release(app);

    const saved = await waitForSavedTab(
      app,
      (tab) => tab.tree.children[1].sizes[0] !== 50,
      "the stacked sizes in workspace.json",
    );
    const [top, bottom] = saved.tree.children[1].sizes;
    near(top, (100 * (betaBefore.rect.h + 120)) / spare, 0.5, "the top share follows the pointer");
    near(top + bottom, 100, 0.01, "the two shares fill the group");
    assert.deepEqual(saved.tree.sizes, before.outer, "the side-by-side split is untouched");
    near(
      share(await paneView(app, "beta"), await paneView(app, "gamma"), "h"),
      top,
      0.3,
      "beta's drawn share",
    );
  });

  // Dragged far past the edges, no panel gets below a tenth of its group.
  const extremes = [
    { toward: "the left edge", x: () => 2, expected: [10, 90] },
    { toward: "the right edge", x: (width) => width - 2, expected: [90, 10] },
  ];
  for (const extreme of extremes) {
    it(`stops the separator at 10 % when dragged to ${extreme.toward}`, async () => {
      const handle = await separator("rh-vertical");
      const width = await app.run(() => window.innerWidth);
      const from = at(handle, 0.5, 0.5);
      await pressAndMove(app, from, { x: extreme.x(width), y: from.y }, { steps: 12 });
      await release(app);

      const saved = await waitForSavedTab(
        app,
        (tab) => Math.abs(tab.tree.sizes[0] - extreme.expected[0]) < 0.01,
        `sizes ${extreme.expected} in workspace.json`,
      );
      near(saved.tree.sizes[1], extreme.expected[1], 0.01, "the second share");
      near(
        share(await paneView(app, "alpha"), await paneView(app, "beta"), "w"),
        extreme.expected[0],
        0.3,
        "alpha's drawn share",
      );
    });
  }

  it("draws the written sizes again after a restart", async () => {
    const written = savedTab(app).tree;
    await app.end();
    app = await startApp({ folders: app.folders });
    await waitFor(async () => (await paneViews(app)).length === 3, {
      message: "the three panes again",
    });
    near(
      share(await paneView(app, "alpha"), await paneView(app, "beta"), "w"),
      written.sizes[0],
      0.3,
      "alpha's share",
    );
    near(
      share(await paneView(app, "beta"), await paneView(app, "gamma"), "h"),
      written.children[1].sizes[0],
      0.3,
      "beta's share",
    );
  });
});

describe("the search bar", () => {
  let app;
  let words;
  before(async () => {
    app = await startWithLayout(
      split("outer-1", "row", [leaf(ALPHA, "alpha"), leaf(BETA, "beta")]),
      BETA,
    );
    // Three matches, then enough lines to push them out of view: the search has to find them in
    // the scrollback.
    await runIn(
      app,
      "beta",
      'for w in one two three; do echo "needle-$((3*4)) $w"; done; seq 1 80',
      /^80$/m,
    );
    assert.doesNotMatch(
      (await paneView(app, "beta")).screen,
      /needle-12/,
      "the matches are scrolled out of view",
    );
  });
  after(() => app.endAndRemoveFolders());

  const highlightIn = async (title) => (await highlights(app)).filter((box) => box.pane === title);
  const next = { one: "two", two: "three", three: "one" };
  /** Waits for beta's highlight to lie over the term, in the row of the match `word` (any when null). */
  const waitForMatch = (word, message) =>
    waitFor(
      async () => {
        const boxes = await highlightIn("beta");
        if (boxes.length !== 1 || boxes[0].covered !== "needle-12") return false;
        const found = /^needle-12 (one|two|three)$/.exec(boxes[0].row);
        return found && (word === null || found[1] === word) && found[1];
      },
      { message },
    );

  it("opens on the active pane with Ctrl+Shift+F and takes the keyboard focus", async () => {
    await ctrlShift(app, "f");
    await waitForPane(
      app,
      "beta",
      (view) => view.searchBar && view.searchFocused,
      "beta's search bar with the focus",
    );
    assert.equal(
      (await paneView(app, "alpha")).searchBar,
      false,
      "only the active pane gets the bar",
    );
    assert.equal((await paneView(app, "beta")).searchQuery, "");
  });

  it("finds a term from the scrollback as it is typed, and steps with Enter and Shift+Enter", async () => {
    await type(app, "needle-12");
    words = await waitForMatch(null, "the term highlighted in a match's row");
    assert.equal((await paneView(app, "beta")).searchQuery, "needle-12");

    await type(app, Key.ENTER);
    await waitForMatch(next[words], `Enter to step to the match after "${words}"`);
    await shiftEnter(app);
    await waitForMatch(words, `Shift+Enter to step back to "${words}"`);
    assert.equal(
      (await paneView(app, "beta")).searchFocused,
      true,
      "the field keeps the focus while stepping",
    );
  });

  it("closes with Escape, clears the highlight and gives the keys back to the terminal", async () => {
    await type(app, Key.ESCAPE);
    await waitForPane(
      app,
      "beta",
      (view) => !view.searchBar && view.terminalFocused,
      "the bar closed and the terminal focused",
    );
    await waitFor(async () => (await highlightIn("beta")).length === 0, {
      message: "beta's highlight to clear",
    });
    await type(app, "echo back-$((1+1))\n");
    await waitForPane(
      app,
      "beta",
      (view) => /^back-2$/m.test(view.screen),
      "the shell to answer typed keys",
    );
  });

  it("moves to the newly active pane on Ctrl+Shift+F, empty, leaving the old match selected", async () => {
    await ctrlShift(app, "f");
    await waitForPane(app, "beta", (view) => view.searchFocused, "beta's bar again");
    await type(app, "needle-12");
    await waitForMatch(null, "beta's match");

    await clickAt(app, at((await paneView(app, "alpha")).body, 0.5, 0.5));
    // The shortcut is pressed once alpha's terminal has the keys, not only the ring.
    await waitForPane(
      app,
      "alpha",
      (view) => view.focused && view.terminalFocused,
      "alpha to become the active pane with the keys",
    );
    await ctrlShift(app, "f");
    const alpha = await waitForPane(
      app,
      "alpha",
      (view) => view.searchBar && view.searchFocused,
      "alpha's search bar with the focus",
    );
    assert.equal(alpha.searchQuery, "");
    assert.equal((await paneView(app, "beta")).searchBar, false, "the old bar goes away");
    await waitForMatch(null, "beta's match to stay selected");
  });
});

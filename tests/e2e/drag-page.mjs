// What the pane-drag journeys read and do in the real window: a seeded layout, the panes as drawn,
// "workspace.json" as written, the search highlight as drawn, and real pointer and key input.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key, Origin } from "selenium-webdriver";
import { freshFolders, startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";

const APP_FOLDER = "com.tavic.paneloom";

export const leaf = (id, title) => ({ kind: "leaf", id, profileId: "pwsh", title });
export const split = (id, direction, children, sizes = [50, 50]) => ({
  kind: "split",
  id,
  direction,
  sizes,
  children,
});

/** Starts the app on one tab holding `tree`, with `activeLeafId` its active pane. */
export async function startWithLayout(tree, activeLeafId) {
  const folders = freshFolders();
  mkdirSync(join(folders.config, APP_FOLDER), { recursive: true });
  const seeded = {
    schemaVersion: 1,
    activeTabId: "tab-1",
    tabs: [{ id: "tab-1", title: "work", activeLeafId, tree }],
  };
  // Written compact: the app's own save is pretty-printed, which tells the two apart.
  writeFileSync(workspacePath(folders), JSON.stringify(seeded));
  const app = await startApp({ folders });
  await waitFor(async () => (await paneViews(app)).length === countLeaves(tree), {
    message: "every seeded pane",
  });
  await waitFor(() => readFileSync(workspacePath(folders), "utf8").includes("\n"), {
    message: "the first save after boot",
  });
  return app;
}

function countLeaves(node) {
  return node.kind === "leaf" ? 1 : countLeaves(node.children[0]) + countLeaves(node.children[1]);
}

function workspacePath(folders) {
  return join(folders.config, APP_FOLDER, "workspace.json");
}

/** The one tab of "workspace.json" as last written, or null while it cannot be read whole. */
export function savedTab(app) {
  try {
    return JSON.parse(readFileSync(workspacePath(app.folders), "utf8")).tabs[0];
  } catch {
    return null;
  }
}

/** Waits until the saved tab satisfies `accept`; resolves with it. */
export function waitForSavedTab(app, accept, message) {
  return waitFor(
    () => {
      const tab = savedTab(app);
      return tab !== null && accept(tab) && tab;
    },
    { message },
  );
}

/** A tree as text, panes by title: "row(alpha,column(beta,gamma))". */
export function shapeOf(node) {
  if (node.kind === "leaf") return node.title;
  return `${node.direction}(${shapeOf(node.children[0])},${shapeOf(node.children[1])})`;
}

/**
 * The panes of the visible tab as drawn: title, client rectangle, header rectangle, whether it is
 * the focused pane, its rendered terminal rows, and whether its search bar holds the keyboard focus.
 */
export function paneViews(app) {
  return app.run(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, w: width, h: height };
    };
    // Each terminal's elements are in its surface's own tree.
    const terminalOf = (pane) => pane.querySelector(".terminal-surface")?.shadowRoot;
    return [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].map((pane) => ({
      title: pane.querySelector(".pane-header-title")?.textContent ?? "",
      rect: box(pane),
      header: box(pane.querySelector(".pane-header")),
      body: box(pane.querySelector(".pane-body")),
      focused: pane.classList.contains("focused"),
      screen:
        terminalOf(pane)
          ?.querySelector(".xterm-rows")
          ?.innerText.replace(/\u00a0/g, " ") ?? "",
      booting: pane.querySelector(".terminal-booting") !== null,
      terminalFocused:
        terminalOf(pane)?.activeElement?.classList.contains("xterm-helper-textarea") ?? false,
      searchBar: pane.querySelector(".pane-search") !== null,
      searchQuery: pane.querySelector(".pane-search input")?.value ?? null,
      searchFocused:
        document.activeElement !== null &&
        document.activeElement === pane.querySelector(".pane-search input"),
    }));
  });
}

export async function paneView(app, title) {
  const pane = (await paneViews(app)).find((view) => view.title === title);
  if (!pane) throw new Error(`no pane titled ${title}`);
  return pane;
}

/**
 * The arrangement of two panes as drawn, in the form of `shapeOf`: "row(left,right)" when they stand
 * side by side, "column(top,bottom)" when stacked.
 */
export function drawnShape(views) {
  if (views.length !== 2) return `${views.length} panes`;
  const [a, b] = views;
  if (Math.abs(a.rect.y - b.rect.y) < 1 && Math.abs(a.rect.h - b.rect.h) < 1) {
    const [left, right] = a.rect.x < b.rect.x ? [a, b] : [b, a];
    return `row(${left.title},${right.title})`;
  }
  const [top, bottom] = a.rect.y < b.rect.y ? [a, b] : [b, a];
  return `column(${top.title},${bottom.title})`;
}

/** What a pane drag shows while it is under way. */
export function dragView(app) {
  return app.run(() => {
    const titleOf = (element) =>
      element.closest(".pane")?.querySelector(".pane-header-title")?.textContent ?? "";
    const ghost = document.querySelector(".drag-ghost");
    return {
      dragging: document.body.classList.contains("pane-dragging"),
      ghost: ghost && { text: ghost.textContent, transform: ghost.style.transform },
      overlays: [...document.querySelectorAll(".drop-overlay")].map(titleOf),
      active: [...document.querySelectorAll(".drop-zone.active")].map(
        (zone) => `${titleOf(zone)}:${zone.dataset.edge}`,
      ),
    };
  });
}

/** Resolves once the page has drawn two more frames, so a change made by the last event shows. */
export function settle(app) {
  return app.run(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
}

const point = (x, y) => ({ x: Math.round(x), y: Math.round(y) });

/** A point of a drawn rectangle, by fractions of its width and height. */
export const at = (rect, fx, fy) => point(rect.x + rect.w * fx, rect.y + rect.h * fy);

/**
 * Presses the primary button at `from` and moves to `to` in `steps` pointer moves, through the
 * real input path; the button stays down until `release(app)`.
 */
export async function pressAndMove(app, from, to, { steps = 8 } = {}) {
  let actions = app.driver
    .actions()
    .move({ ...point(from.x, from.y), origin: Origin.VIEWPORT })
    .press();
  for (let step = 1; step <= steps; step++) {
    const x = from.x + ((to.x - from.x) * step) / steps;
    const y = from.y + ((to.y - from.y) * step) / steps;
    actions = actions.move({ ...point(x, y), origin: Origin.VIEWPORT, duration: 20 });
  }
  await actions.perform();
}

export async function release(app) {
  await app.driver.actions().release().perform();
}

/** A primary-button click at a point of the page. */
export async function clickAt(app, { x, y }) {
  await app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).click().perform();
}

/** Keys as a user types them, to whatever holds the keyboard focus. */
export async function type(app, text) {
  await app.driver.actions().sendKeys(text).perform();
}

/** Ctrl+Shift and one key. */
export async function ctrlShift(app, key) {
  await app.driver
    .actions()
    .keyDown(Key.CONTROL)
    .keyDown(Key.SHIFT)
    .sendKeys(key)
    .keyUp(Key.SHIFT)
    .keyUp(Key.CONTROL)
    .perform();
}

export async function shiftEnter(app) {
  await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform();
}

/** Waits until the pane titled `title` satisfies `accept`; resolves with its view. */
export function waitForPane(app, title, accept, message) {
  return waitFor(
    async () => {
      const pane = (await paneViews(app)).find((view) => view.title === title);
      return pane !== undefined && accept(pane) && pane;
    },
    { message: message ?? `pane ${title}` },
  );
}

/** Clicks into the pane's terminal and waits for it to hold the keyboard focus, its shell drawn. */
export async function focusTerminal(app, title) {
  const pane = await waitForPane(
    app,
    title,
    (view) => !view.booting && /\S/.test(view.screen),
    `${title}'s prompt`,
  );
  await clickAt(app, at(pane.body, 0.5, 0.5));
  await waitForPane(
    app,
    title,
    (view) => view.terminalFocused,
    `${title}'s terminal to take the keyboard focus`,
  );
}

/** Types a command line into the pane's terminal and waits for `answer` on its screen; the match. */
export async function runIn(app, title, command, answer) {
  await focusTerminal(app, title);
  await type(app, `${command}\n`);
  const pane = await waitForPane(
    app,
    title,
    (view) => answer.test(view.screen),
    `${title} to answer ${answer}`,
  );
  return answer.exec(pane.screen);
}

/**
 * The drawn selection highlight of each pane: for every highlighted box, the text of the rendered
 * row under it and the characters whose glyphs the box covers.
 */
export function highlights(app) {
  return app.run(() =>
    [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].flatMap((pane) => {
      const title = pane.querySelector(".pane-header-title")?.textContent ?? "";
      const terminal = pane.querySelector(".terminal-surface")?.shadowRoot;
      if (!terminal) return [];
      const rows = [...terminal.querySelectorAll(".xterm-rows > div")];
      const boxes = [...terminal.querySelectorAll(".xterm-selection > div")]
        .map((element) => element.getBoundingClientRect())
        .filter((box) => box.width > 0 && box.height > 0);
      return boxes.map((box) => {
        const row = rows.find((candidate) => {
          const rect = candidate.getBoundingClientRect();
          return rect.top < box.top + box.height / 2 && box.top + box.height / 2 < rect.bottom;
        });
        let covered = "";
        if (row) {
          const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (let i = 0; i < node.length; i++) {
              const range = document.createRange();
              range.setStart(node, i);
              range.setEnd(node, i + 1);
              const glyph = range.getBoundingClientRect();
              const middle = glyph.left + glyph.width / 2;
              if (box.left < middle && middle < box.right) covered += node.data[i];
            }
          }
        }
        const clean = (text) => text.replace(/\u00a0/g, " ").trim();
        return { pane: title, row: clean(row?.textContent ?? ""), covered: clean(covered) };
      });
    }),
  );
}

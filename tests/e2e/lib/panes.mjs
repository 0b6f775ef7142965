// Pane layouts written as "workspace.json" before a start, and the sizes of the shown panes' terminals:
// what each draws, what its box holds, and what its shell's terminal says.
import { execFileSync } from "node:child_process";
import { randomUUID } from "node:crypto";
import { mkdirSync, readlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { processTable, treeOf } from "./processes.mjs";

/**
 * A tree of `count` bash panes, halved at every level, side by side then stacked, so the panes of a big
 * count all get about the same share of the tab; `deep` splits the newest pane again at every level.
 */
export function paneTree(count, { deep = false, level = 0 } = {}) {
  if (count === 1)
    return { kind: "leaf", id: randomUUID(), profileId: "bash", title: "bash" };
  const first = deep ? 1 : Math.ceil(count / 2);
  return {
    kind: "split",
    id: randomUUID(),
    direction: level % 2 ? "column" : "row",
    sizes: [50, 50],
    children: [
      paneTree(first, { deep, level: level + 1 }),
      paneTree(count - first, { deep, level: level + 1 }),
    ],
  };
}

function leaves(node) {
  return node.kind === "leaf" ? [node] : node.children.flatMap(leaves);
}

/**
 * Writes "workspace.json" for a start with `folders`: one tab per tree, the first shown, each tab's
 * active pane its last one.
 */
export function writeWorkspace(folders, trees) {
  const tabs = trees.map((tree, index) => ({
    id: randomUUID(),
    title: `tab ${index + 1}`,
    activeLeafId: leaves(tree).at(-1).id,
    tree,
  }));
  const dir = join(folders.config, "com.tavic.paneloom");
  mkdirSync(dir, { recursive: true });
  writeFileSync(
    join(dir, "workspace.json"),
    JSON.stringify({ schemaVersion: 1, activeTabId: tabs[0].id, tabs }),
  );
}

/**
 * In the page, for every pane of the shown tab: the box of its terminal's element, the rows and columns
 * its terminal draws, and those that fill that box at the drawn font (the emulator's fit: whole cells
 * beside its 14 px scroll bar, at least 2 columns and 1 row).
 */
export function shownPaneSizes(app) {
  return app.run(readShownPaneSizes);
}

/** `shownPaneSizes`, as the function the page runs. */
export function readShownPaneSizes() {
  const context = document.createElement("canvas").getContext("2d");
  const tab = document.querySelector(".pane-wrap:not(.hidden)");
  return [...tab.querySelectorAll(".pane")].map((pane) => {
    const header = pane.querySelector(".pane-header").getBoundingClientRect();
    const paneBox = pane.getBoundingClientRect();
    const surface = pane.querySelector(".terminal-surface");
    // The emulator's elements are in the surface's own tree.
    const rows = surface?.shadowRoot?.querySelector(".xterm-rows");
    const screen = surface?.shadowRoot?.querySelector(".xterm-screen");
    const result = {
      pane: { width: paneBox.width, height: paneBox.height },
      header: header.height,
      booting: pane.querySelector(".terminal-booting") !== null,
    };
    if (!surface || !rows || !screen) return result;
    const style = getComputedStyle(rows);
    context.font = `${style.fontSize} ${style.fontFamily}`;
    const cellWidth = context.measureText("W").width;
    const cellHeight = rows.firstElementChild.getBoundingClientRect().height;
    const { width, height } = getComputedStyle(surface);
    const box = { width: parseInt(width, 10), height: parseInt(height, 10) };
    const columns = (box.width - 14) / cellWidth;
    return {
      ...result,
      box,
      fontSize: style.fontSize,
      drawn: {
        rows: rows.childElementCount,
        cols: Math.round(screen.getBoundingClientRect().width / cellWidth),
      },
      fits: {
        rows: Math.max(1, Math.floor(box.height / cellHeight)),
        cols: Math.max(2, Math.floor(columns)),
        // A box within a hair of a whole column may round either way.
        colsEdge: Math.abs(columns - Math.round(columns)) < 0.02,
      },
    };
  });
}

/** Whether a pane of `shownPaneSizes` draws the rows and columns that fill its box. */
export function fitsItsBox(pane) {
  if (!pane.drawn) return false;
  const cols = pane.fits.colsEdge
    ? Math.abs(pane.drawn.cols - pane.fits.cols) <= 1
    : pane.drawn.cols === pane.fits.cols;
  return cols && pane.drawn.rows === pane.fits.rows;
}

/** "rows cols" of the terminal of every shell the app runs, as its shell sees them, sorted. */
export function shellTerminalSizes(appPid) {
  const table = processTable();
  return treeOf([appPid], table)
    .filter((pid) => table.get(pid).comm === "bash")
    .map((pid) => {
      try {
        const tty = readlinkSync(`/proc/${pid}/fd/0`);
        return execFileSync("stty", ["-F", tty, "size"], {
          encoding: "utf8",
          timeout: 10000,
        }).trim();
      } catch {
        return "gone"; // the shell ended meanwhile
      }
    })
    .sort();
}

/** "rows cols" of every pane of `shownPaneSizes` as drawn, sorted like `shellTerminalSizes`. */
export function drawnSizes(panes) {
  return panes
    .map((pane) =>
      pane.drawn ? `${pane.drawn.rows} ${pane.drawn.cols}` : "none",
    )
    .sort();
}

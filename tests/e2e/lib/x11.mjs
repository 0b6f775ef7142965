// The X side of the window: geometry, frame, and real pointer and key input through xdotool.
import { execFileSync } from "node:child_process";

// X answers these tools at once; one that waits for a window that never comes fails instead of hanging.
const toolBound = 30000;

function run(program, args) {
  return execFileSync(program, args, {
    encoding: "utf8",
    env: process.env,
    timeout: toolBound,
  }).trim();
}

/** Ids of the visible top-level windows whose title is exactly `title`. */
export function windowIds(title = "Paneloom") {
  try {
    return run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`])
      .split("\n")
      .filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

/** The geometry of the app's main window: the largest of its title (a page tooltip may share it). */
export function mainWindowGeometry(title = "Paneloom") {
  const windows = windowIds(title).map(geometry);
  if (windows.length === 0) throw new Error(`no window titled ${title}`);
  return windows.reduce((a, b) =>
    a.width * a.height >= b.width * b.height ? a : b,
  );
}

/** {x, y, width, height} of a window, in root coordinates, from xwininfo. */
export function geometry(id) {
  const info = run("xwininfo", ["-id", id]);
  const field = (name) =>
    Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    x: field("Absolute upper-left X"),
    y: field("Absolute upper-left Y"),
    width: field("Width"),
    height: field("Height"),
  };
}

/** The window manager's frame around the window: [left, right, top, bottom]. */
export function frameExtents(id) {
  const text = run("xprop", ["-id", id, "_NET_FRAME_EXTENTS"]);
  const match = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(text);
  return match ? match.slice(1).map(Number) : null;
}

/** Whether the window manager reports the window maximised both ways. */
export function isMaximized(id) {
  const state = run("xprop", ["-id", id, "_NET_WM_STATE"]);
  return (
    state.includes("_NET_WM_STATE_MAXIMIZED_VERT") &&
    state.includes("_NET_WM_STATE_MAXIMIZED_HORZ")
  );
}

export function screenSize() {
  const [width, height] = run("xdotool", ["getdisplaygeometry"])
    .split(/\s+/)
    .map(Number);
  return { width, height };
}

// No "mousemove --sync": it waits for a motion that never comes when the pointer is already there.

/** A press of the primary button at (x, y), moved to (x + dx, y + dy) in steps, then released. */
export function drag(x, y, dx, dy, { steps = 10 } = {}) {
  const args = [
    "mousemove",
    String(x),
    String(y),
    "sleep",
    "0.1",
    "mousedown",
    "1",
    "sleep",
    "0.2",
  ];
  for (let step = 1; step <= steps; step++) {
    args.push(
      "mousemove",
      String(Math.round(x + (dx * step) / steps)),
      String(Math.round(y + (dy * step) / steps)),
      "sleep",
      "0.03",
    );
  }
  args.push("sleep", "0.2", "mouseup", "1");
  run("xdotool", args);
}

/** `count` presses of a button at (x, y), close enough together to count as one multi-click. */
export function click(x, y, { button = 1, count = 1 } = {}) {
  run("xdotool", [
    "mousemove",
    String(x),
    String(y),
    "sleep",
    "0.1",
    "click",
    "--repeat",
    String(count),
    "--delay",
    "80",
    String(button),
  ]);
}

/** An xdotool command line of its own (a press held across moves, say), bounded as the rest. */
export function xdotool(args) {
  run("xdotool", args);
}

/** Keys as xdotool names them ("ctrl+equal"), sent to the focused window. */
export function key(...keys) {
  run("xdotool", ["key", "--delay", "50", ...keys]);
}

/** Raises and focuses a window, as a click on its task-bar entry would; returns once it is mapped. */
export function activate(id) {
  run("xdotool", ["windowactivate", "--sync", id]);
}

/** Whether the window manager shows the window minimised. */
export function isHidden(id) {
  return run("xprop", ["-id", id, "_NET_WM_STATE"]).includes("_NET_WM_STATE_HIDDEN");
}

/** Types text into the focused window, as a user would. */
export function type(text) {
  run("xdotool", ["type", "--delay", "30", text]);
}

/** Asks the window manager to give the window `width` × `height` pixels. */
export function resize(id, width, height) {
  run("xdotool", ["windowsize", id, String(width), String(height)]);
}

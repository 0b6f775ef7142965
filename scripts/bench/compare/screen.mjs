// What the X screen shows, through the XShm probe (screen_probe.c): the prompt's colour appearing, key
// presses until their character is drawn, Ctrl+C until the prompt is back. Times are epoch milliseconds.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);
const probe = () => {
  const path = process.env.PANELOOM_BENCH_PROBE;
  if (!path)
    throw new Error("set PANELOOM_BENCH_PROBE to the built screen_probe");
  return path;
};

/** The prompt's background: a colour no terminal's theme or the workloads draw. */
export const promptColour = [255, 0, 255];
const colour = promptColour.map(String);

async function probeLines(args) {
  const { stdout } = await run(probe(), args, { maxBuffer: 1 << 20 });
  return stdout.trim().split("\n");
}

/** When the prompt's colour is (or, with `present` false, is no longer) on screen; null on time-out. */
export async function waitForPrompt({ present = true, timeout = 30000 } = {}) {
  const [line] = await probeLines([
    "wait",
    present ? "present" : "absent",
    ...colour,
    String(timeout),
  ]);
  const us = Number(line);
  return us < 0 ? null : us / 1000;
}

/** The box around the prompt's colour in root coordinates, or null. */
export async function promptBox() {
  const [line] = await probeLines(["find", ...colour]);
  if (line === "none") return null;
  const [x, y, width, height] = line.split(" ").map(Number);
  return { x, y, width, height };
}

/**
 * Presses `keysym` `count` times, `gap` ms apart, each time waiting for the region to change:
 * [{sent (epoch ms), latency (ms, or null)}].
 */
export async function pressKeys(region, { count, gap, keysym }) {
  const lines = await probeLines([
    "keys",
    ...[region.x, region.y, region.width, region.height].map(String),
    String(count),
    String(gap),
    keysym,
  ]);
  return lines.map((line) => {
    const [sent, latency] = line.split(" ").map(Number);
    return { sent: sent / 1000, latency: latency < 0 ? null : latency / 1000 };
  });
}

/** Ctrl+C, then the time until the prompt's colour is drawn again (ms, or null on time-out). */
export async function interruptToPrompt({ timeout = 20000 } = {}) {
  const [line] = await probeLines(["interrupt", ...colour, String(timeout)]);
  const latency = Number(line.split(" ")[1]);
  return latency < 0 ? null : latency / 1000;
}

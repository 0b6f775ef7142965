// Debian's headless Chromium, started by us in its own process group so that all of it can be ended,
// and reached over the DevTools protocol.
import { spawn } from "node:child_process";
import {
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { within } from "../../e2e/lib/wait.mjs";

export const chromiumBinary =
  process.env.PANELOOM_CHROMIUM ?? "/usr/lib/chromium/chromium";
const launchBound = 60000;

/** Starts Chromium and connects to it; `onExit` runs once when its browser process ends. */
export async function launchBrowser({ onExit }) {
  const profile = mkdtempSync(join(tmpdir(), "paneloom-chromium-"));
  const child = spawn(
    chromiumBinary,
    [
      "--headless=new",
      "--no-sandbox",
      "--remote-debugging-port=0",
      `--user-data-dir=${profile}`,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--metrics-recording-only",
      "about:blank",
    ],
    { detached: true, stdio: ["ignore", "ignore", "pipe"] },
  );
  // For the run's own clean-up, should this process be killed before it ends Chromium.
  writeFileSync(`${profile}.pid`, String(child.pid));
  let errors = "";
  const endpoint = new Promise((resolve, reject) => {
    child.stderr.on("data", (chunk) => {
      errors += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(errors);
      if (found) resolve(found[1]);
    });
    child.on("exit", (code, signal) =>
      reject(
        new Error(
          `chromium ended before it listened (${code ?? signal}): ${errors.slice(-2000)}`,
        ),
      ),
    );
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  exited.then(() => onExit?.());
  const end = async () => {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
    await within(exited, 20000, "chromium's browser process to end").catch(
      () => {},
    );
    rmSync(profile, { recursive: true, force: true });
    rmSync(`${profile}.pid`, { force: true });
  };
  try {
    const address = await within(
      endpoint,
      launchBound,
      "chromium to listen for DevTools",
    );
    const browser = await within(
      chromium.connectOverCDP(address, { timeout: launchBound }),
      launchBound,
      "a DevTools connection to chromium",
    );
    return { browser, pid: child.pid, end, exited };
  } catch (error) {
    await end();
    throw error;
  }
}

/** The proportional set size of a process and all its descendants, in bytes (0 once they are gone). */
export function treeMemory(rootPid) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(
        Number(name),
        Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]),
      );
    } catch {
      // ended meanwhile
    }
  }
  const tree = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents)
      if (tree.has(parent) && !tree.has(pid)) (tree.add(pid), (grew = true));
  }
  let bytes = 0;
  for (const pid of tree) {
    try {
      const found = /^Pss:\s+(\d+) kB/m.exec(
        readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"),
      );
      if (found) bytes += Number(found[1]) * 1024;
    } catch {
      // ended meanwhile
    }
  }
  return bytes;
}

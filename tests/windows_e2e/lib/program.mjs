// Paneloom.exe under Wine on the stand-in WebView2 Runtime: each start on a Wine prefix of its own
// (a copy of one booted once per run), with the built Paneloom/ folder copied into it, the stand-in's
// loader in place of the SDK's, and the console test child installed as PowerShell 7 so that shell
// detection finds it. Everything started is ended by `end`, through the prefix's own wineserver.
import { execFileSync, spawn } from "node:child_process";
import {
  copyFileSync,
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { tmpdir, userInfo } from "node:os";
import { join } from "node:path";
import { after, afterEach } from "node:test";
import { startEngine } from "../../webview2_stand_in/engine/engine.mjs";
import { waitFor, within } from "../../e2e/lib/wait.mjs";

const build = process.env.PANELOOM_WINDOWS_BUILD;
const wineBound = 120000;

/** The folder holding one booted prefix, copied for each start; made on first use. */
let template = null;

function wineEnvironment(prefix, extra = {}) {
  const { DISPLAY, PATH, HOME, TMPDIR } = process.env;
  return {
    PATH,
    HOME,
    TMPDIR,
    DISPLAY,
    USER: userInfo().username,
    WINEPREFIX: prefix,
    WINEARCH: "win64",
    WINEDEBUG: "-all",
    WINEDLLOVERRIDES: "mscoree,mshtml=",
    ...extra,
  };
}

function bootedTemplate() {
  if (template) return template;
  const folder = mkdtempSync(join(tmpdir(), "paneloom-wine-template-"));
  const prefix = join(folder, "prefix");
  const environment = wineEnvironment(prefix);
  execFileSync("wineboot", ["-i"], {
    env: environment,
    stdio: "ignore",
    timeout: wineBound,
  });
  execFileSync("wineserver", ["-w"], {
    env: environment,
    stdio: "ignore",
    timeout: wineBound,
  });
  template = prefix;
  return prefix;
}

after(() => {
  if (template) rmSync(join(template, ".."), { recursive: true, force: true });
});

/** The programs started and not yet ended; every journey's end ends them, passed or failed. */
const running = new Set();
afterEach(async () => {
  const problems = [];
  for (const program of [...running]) problems.push(...(await program.end()));
  if (problems.length)
    throw new Error(`the stand-in saw: ${problems.join("; ")}`);
});

/**
 * What a run did that fails any journey: a WebView2 method the stand-in does not serve, an object used
 * after its release, a fault of the engine.
 */
function problemsOf(engine) {
  if (!engine) return [];
  return [
    ...engine
      .recorded("not_implemented")
      .map(({ method }) => `${method} called (E_NOTIMPL)`),
    ...engine
      .recorded("used_after_release")
      .map(({ object }) => `a released ${object} used`),
    ...engine.faults.map((fault) => `an engine fault: ${fault}`),
  ];
}

/** The Windows user's Roaming AppData of a prefix (on the Linux side). */
export function roamingFolder(prefix) {
  return join(
    prefix,
    "drive_c",
    "users",
    userInfo().username,
    "AppData",
    "Roaming",
  );
}

/** The program's own folder of settings, "com.tavic.paneloom" in Roaming AppData. */
export function settingsFolder(prefix) {
  return join(roamingFolder(prefix), "com.tavic.paneloom");
}

/** A fresh prefix, with the program, the stand-in loader and the console child as pwsh.exe. */
export function freshPrefix() {
  if (!build)
    throw new Error("PANELOOM_WINDOWS_BUILD names no Windows build folder");
  const folder = mkdtempSync(join(tmpdir(), "paneloom-wine-"));
  const prefix = join(folder, "prefix");
  cpSync(bootedTemplate(), prefix, { recursive: true, verbatimSymlinks: true });
  const program = join(prefix, "drive_c", "Paneloom");
  cpSync(join(build, "Paneloom"), program, { recursive: true });
  copyFileSync(
    join(build, "tests", "webview2_stand_in", "WebView2Loader.dll"),
    join(program, "WebView2Loader.dll"),
  );
  const shellFolder = join(
    prefix,
    "drive_c",
    "Program Files",
    "PowerShell",
    "7",
  );
  mkdirSync(shellFolder, { recursive: true });
  copyFileSync(
    join(build, "tests", "platform", "pty", "paneloom_console_child.exe"),
    join(shellFolder, "pwsh.exe"),
  );
  return { prefix, folder, program: join(program, "Paneloom.exe") };
}

export class Program {
  constructor({ engine, place, child, ownsEngine }) {
    this.engine = engine;
    this.place = place;
    this.child = child;
    this.ownsEngine = ownsEngine;
    this.stderr = "";
    child.stderr.on("data", (chunk) => (this.stderr += chunk));
    child.stdout.on("data", () => {});
    this.exited = new Promise((resolve) =>
      child.on("exit", (code, signal) => resolve({ code, signal })),
    );
    this.exitCode = null;
    this.exited.then(({ code }) => (this.exitCode = code));
    running.add(this);
  }

  get prefix() {
    return this.place.prefix;
  }

  /** The view the program made, once the page of its address has loaded. */
  async page({ timeout = 90000 } = {}) {
    const view = await waitFor(
      () => {
        const view = this.engine.view;
        return (
          view?.documents.some((document) =>
            document.url.startsWith("https://paneloom.example/"),
          ) && view
        );
      },
      {
        timeout,
        message: "the program's page to load in the stand-in's browser",
      },
    );
    return view;
  }

  /** Waits for the program to end by itself and gives its exit code. */
  async exit({ timeout = 60000 } = {}) {
    const { code } = await within(this.exited, timeout, "Paneloom.exe to end");
    return code;
  }

  /**
   * Ends the program's processes (the prefix's wineserver), and the engine if this start owns it; gives
   * what the stand-in saw that fails a journey (once).
   */
  async end() {
    if (!running.delete(this)) return [];
    const environment = wineEnvironment(this.prefix);
    try {
      execFileSync("wineserver", ["-k"], {
        env: environment,
        stdio: "ignore",
        timeout: 30000,
      });
    } catch {
      // no wineserver left for this prefix
    }
    if (this.child.exitCode === null && this.child.signalCode === null)
      this.child.kill("SIGKILL");
    await within(this.exited, 30000, "the wine launcher to end").catch(
      () => {},
    );
    if (this.ownsEngine) {
      await this.engine.close();
      const mib = (this.engine.peakMemory / 1048576).toFixed(0);
      if (this.engine.peakMemory)
        console.log(`chromium's processes: ${mib} MiB (PSS) at most`);
    }
    return this.ownsEngine ? problemsOf(this.engine) : [];
  }

  /** Ends everything and removes the prefix. */
  async endAndRemove() {
    const problems = await this.end();
    rmSync(this.place.folder, { recursive: true, force: true });
    return problems;
  }
}

/**
 * Starts Paneloom.exe in `place` (a fresh prefix unless given, for a second start) on `engine` (a new one
 * unless given). `steps` are the console child's, as PANELOOM_CONSOLE_CHILD_STEPS.
 */
export async function startProgram({
  engine,
  runtime = true,
  place = freshPrefix(),
  steps = "print [ready] echo",
  env = {},
} = {}) {
  const ownsEngine = runtime && !engine;
  if (runtime) engine ??= await startEngine();
  const environment = wineEnvironment(place.prefix, {
    PANELOOM_CONSOLE_CHILD_STEPS: steps,
    ...(runtime
      ? { PANELOOM_WEBVIEW2_STAND_IN_PORT: String(engine.port) }
      : {}),
    ...env,
  });
  // Without a runtime the program shows its message box, which without a display returns at once.
  if (!runtime) delete environment.DISPLAY;
  const child = spawn("wine", [place.program], {
    env: environment,
    cwd: join(place.prefix, "drive_c"),
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Program({ engine, place, child, ownsEngine });
}

/** What a file of the prefix's settings folder holds, parsed; null while it is missing. */
export function readSettings(prefix, name) {
  const path = join(settingsFolder(prefix), name);
  if (!existsSync(path)) return null;
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch {
    return null;
  }
}

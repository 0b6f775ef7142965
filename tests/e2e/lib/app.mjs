// Starts the real app under WebKitWebDriver and drives it. One `App` per start; a journey that tests a
// restart starts again with the previous start's `folders`.
import { spawn, execFileSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, isAbsolute, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";
import { waitFor, within } from "./wait.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const launcher = join(here, "launch");

// WebDriver answers a command in well under this, unless the page or the window stopped answering: one
// that never renders again (a minimised window) would otherwise hold the journey for ever.
const commandBound = Number(process.env.PANELOOM_E2E_COMMAND_MS ?? 60000);

/** The apps started and not yet ended, ended at once when a journey runs out of time. */
const running = new Set();

/** Ends every app still running, without waiting on WebDriver; for a journey that ran out of time. */
export function killRunningApps() {
  for (const app of running) app.kill();
}

/** Where screenshots and the app's logs are kept after a run (tests/e2e/run clears it first). */
export const artifacts =
  process.env.PANELOOM_E2E_ARTIFACTS ??
  join(tmpdir(), "paneloom-e2e-artifacts");

/** Fresh folders for one user: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME under one root. */
export function freshFolders() {
  const root = mkdtempSync(join(tmpdir(), "paneloom-e2e-"));
  const folders = {
    root,
    home: join(root, "home"),
    config: join(root, "config"),
    data: join(root, "data"),
    cache: join(root, "cache"),
  };
  for (const folder of [
    folders.home,
    folders.config,
    folders.data,
    folders.cache,
  ])
    mkdirSync(folder);
  return folders;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, driverProcess) {
  await waitFor(
    async () => {
      if (driverProcess.exitCode !== null)
        throw new Error(
          `WebKitWebDriver exited with ${driverProcess.exitCode}`,
        );
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      return response.ok;
    },
    { message: "WebKitWebDriver to listen" },
  );
}

/**
 * Starts the app. Options: `binary` (default $PANELOOM_BINARY), `folders` (from `freshFolders()` or a
 * previous start, to test restarts), `env` (extra environment for the app).
 */
export async function startApp({
  binary = process.env.PANELOOM_BINARY,
  folders = freshFolders(),
  env = {},
} = {}) {
  if (!binary)
    throw new Error("set PANELOOM_BINARY to the built paneloom executable");
  const run = mkdtempSync(join(folders.root, "run-"));
  const files = {
    log: join(run, "app.log"),
    pid: join(run, "app.pid"),
    exit: join(run, "app.exit"),
  };
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], {
    env: {
      ...process.env,
      HOME: folders.home,
      XDG_CONFIG_HOME: folders.config,
      XDG_DATA_HOME: folders.data,
      XDG_CACHE_HOME: folders.cache,
      PANELOOM_AUTOMATION: "1",
      PANELOOM_E2E_LOG: files.log,
      PANELOOM_E2E_PID: files.pid,
      PANELOOM_E2E_EXIT: files.exit,
      ...env,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverErrors = "";
  driverProcess.stderr.on("data", (chunk) => (driverErrors += chunk));
  try {
    await waitForDriver(port, driverProcess);
    const driver = await within(
      new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "Paneloom",
          "webkitgtk:browserOptions": { binary: launcher, args: [binary] },
        })
        .build(),
      commandBound,
      "a WebDriver session with the app",
    );
    boundCommands(driver);
    const app = new App({ driver, driverProcess, folders, files });
    await app.waitFor(() => app.run(() => document.readyState === "complete"), {
      message: "the page to load",
    });
    return app;
  } catch (error) {
    driverProcess.kill("SIGTERM");
    const log = existsSync(files.log) ? readFileSync(files.log, "utf8") : "";
    throw new Error(
      `the app did not start: ${error.message}\n${driverErrors}\n${log}`,
    );
  }
}

/** Every command of the session (scripts, clicks, finds, quit) fails after the bound, naming itself. */
export function boundCommands(driver, bound = commandBound) {
  const execute = driver.execute.bind(driver);
  driver.execute = (command) =>
    within(execute(command), bound, `WebDriver's answer to ${command.getName()}`);
}

export class App {
  constructor({ driver, driverProcess, folders, files }) {
    this.driver = driver;
    this.driverProcess = driverProcess;
    this.folders = folders;
    this.files = files;
    this.exitCode = null;
    running.add(this);
  }

  /** Kills the app and its driver at once, for a journey that can no longer end it in order. */
  kill() {
    running.delete(this);
    if (existsSync(this.files.pid)) {
      try {
        process.kill(this.pid, "SIGKILL");
      } catch {
        // Already gone.
      }
    }
    if (this.driverProcess.exitCode === null) this.driverProcess.kill("SIGKILL");
  }

  /** The host process's id. */
  get pid() {
    return Number(readFileSync(this.files.pid, "utf8"));
  }

  /** What the host wrote to its standard output and error. */
  log() {
    return existsSync(this.files.log)
      ? readFileSync(this.files.log, "utf8")
      : "";
  }

  /** Runs a function (or script text) in the page and returns its result; a returned promise is awaited. */
  async run(script, ...args) {
    const body =
      typeof script === "function"
        ? `return (${script}).apply(null, arguments);`
        : script;
    return this.driver.executeScript(body, ...args);
  }

  /**
   * Calls the shell through the page's bridge, as the interface does; resolves with
   * {ok: true, value} or {ok: false, error: the rejection text}.
   */
  async call(cmd, args = {}) {
    return this.run(
      (name, callArgs) =>
        window.__paneloomPost(JSON.stringify({ cmd: name, args: callArgs }))
          .then(
            (answer) => ({ ok: true, value: JSON.parse(answer) }),
            (error) => ({ ok: false, error: error.message }),
          ),
      cmd,
      args,
    );
  }

  waitFor(condition, options) {
    return waitFor(condition, options);
  }

  /** A picture of the whole (virtual) screen; a bare name is kept among the artifacts. Its path. */
  screenshot(name) {
    const path = isAbsolute(name) ? name : join(artifacts, name);
    mkdirSync(dirname(path), { recursive: true });
    execFileSync("/usr/bin/import", ["-window", "root", path], {
      env: process.env,
    });
    return path;
  }

  /** Waits for the host process to end by itself (e.g. the page closed the window); its exit code. */
  async waitForExit({ timeout = 20000 } = {}) {
    this.exitCode = Number(
      await waitFor(
        () =>
          existsSync(this.files.exit) && readFileSync(this.files.exit, "utf8"),
        {
          timeout,
          message: "the app to exit",
        },
      ),
    );
    running.delete(this);
    await this.stopDriver();
    if (existsSync(this.files.log)) {
      mkdirSync(artifacts, { recursive: true });
      copyFileSync(
        this.files.log,
        join(artifacts, `${basename(this.folders.root)}-${this.pid}.log`),
      );
    }
    return this.exitCode;
  }

  /** Ends the WebDriver session, which closes the window and so ends the app; its exit code. */
  async end() {
    if (this.exitCode !== null) return this.exitCode;
    try {
      await this.driver.quit();
    } catch {
      // The app may be gone already; its exit code tells.
    }
    return this.waitForExit();
  }

  async stopDriver() {
    if (this.driverProcess.exitCode !== null) return;
    const exited = new Promise((resolve) =>
      this.driverProcess.once("exit", resolve),
    );
    this.driverProcess.kill("SIGTERM");
    try {
      await within(exited, 10000, "WebKitWebDriver to exit");
    } catch {
      this.driverProcess.kill("SIGKILL");
      await exited;
    }
  }

  /** Ends the app, then removes its folders once WebKit's helpers have stopped writing there. */
  async endAndRemoveFolders() {
    await this.end();
    // They can go on writing their shader cache for a while after the app ends.
    await waitFor(
      () => {
        this.removeFolders();
        return true;
      },
      {
        timeout: 30000,
        interval: 500,
        message: "the app's folders to be removed",
      },
    );
  }

  /** Removes the app's folders; call it when no later start needs them. */
  removeFolders() {
    // WebKit's helper processes may still be writing their caches for a moment after the app ends.
    rmSync(this.folders.root, {
      recursive: true,
      force: true,
      maxRetries: 10,
      retryDelay: 100,
    });
  }
}

// The terminals under test and how each is started fresh on the shell of `prepareShell`, at one font
// (Liberation Mono, 14 px) and, for the peers, at the rows × columns of Paneloom's default pane.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, openSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp } from "../../../tests/e2e/lib/app.mjs";
import { waitFor } from "../../../tests/e2e/lib/wait.mjs";
import { read } from "../../../tests/e2e/lib/processes.mjs";
import { groupMembers, processTable, treeOf } from "./process_tree.mjs";

const here = dirname(fileURLToPath(import.meta.url));

/** Font size in points for the peers: Paneloom's 14 px at 96 dpi. */
const peerFont = { family: "Liberation Mono", points: 10.5 };

/** The same for every terminal: a UTF-8 locale, no accessibility bus, portals or GVfs daemons to start. */
function environment(folders) {
  return {
    ...process.env,
    LANG: "C.UTF-8",
    SHELL: "/bin/bash",
    NO_AT_BRIDGE: "1",
    GTK_USE_PORTAL: "0",
    GIO_USE_VFS: "local",
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_CACHE_HOME: folders.cache,
  };
}

const installed = (program) =>
  spawnSync("sh", ["-c", `command -v ${program}`]).status === 0;

/**
 * One running terminal. `mainPids()` names its own processes (not launchers or D-Bus helpers); their
 * trees are what its memory figures cover.
 */
export class Session {
  constructor({ shell, child, app, mainPids }) {
    this.shell = shell;
    this.child = child;
    this.app = app;
    this.mainPids = mainPids;
  }

  /** The terminal's processes with all their children (WebKit's helpers, the shell, its jobs). */
  async tree() {
    const roots = await waitFor(
      () => {
        const pids = this.mainPids();
        return pids.length > 0 && pids;
      },
      { message: "the terminal's main process" },
    );
    return treeOf(roots);
  }

  async stop() {
    const table = processTable();
    const pids = treeOf(this.mainPids(), table);
    if (this.app) await this.app.end();
    if (this.child) {
      pids.push(...groupMembers(this.child.pid, null, table));
      signal(pids, "SIGTERM");
    }
    const gone = () => pids.every((pid) => !processTable().has(pid));
    try {
      await waitFor(gone, { timeout: 5000, message: "the terminal to end" });
    } catch {
      signal(pids, "SIGKILL");
    }
    // A document portal that gnome-terminal's D-Bus session started mounts itself in the cache folder
    // and lets go only as it ends, after the terminal's own processes.
    const root = this.shell.folders.root;
    await waitFor(() => !mountsUnder(root), {
      timeout: 10000,
      message: `the mounts under ${root} to go`,
    });
    rmSync(root, {
      recursive: true,
      force: true,
      maxRetries: 10,
      retryDelay: 100,
    });
  }
}

/** Whether anything is mounted at or below `folder` (mount points as /proc/self/mounts escapes them). */
function mountsUnder(folder) {
  return (read("/proc/self/mounts") ?? "")
    .split("\n")
    .map((line) => line.split(" ")[1]?.replace(/\\040/g, " "))
    .some((point) => point === folder || point?.startsWith(`${folder}/`));
}

function signal(pids, name) {
  for (const pid of pids) {
    try {
      process.kill(pid, name);
    } catch {
      // already gone
    }
  }
}

/** Starts `argv` in a process group of its own, its output in the run's folder. */
export function launch(argv, shell) {
  const log = openSync(join(shell.folders.root, "terminal.log"), "a");
  return spawn(argv[0], argv.slice(1), {
    env: environment(shell.folders),
    detached: true,
    stdio: ["ignore", log, log],
  });
}

export function paneloom(binary) {
  return {
    name: "paneloom",
    available: () => Boolean(binary) && existsSync(binary),
    /** `automation` starts it under WebKitWebDriver, for the figures read in the page. */
    async start(shell, { automation = false } = {}) {
      if (automation) {
        const app = await startApp({
          binary,
          folders: shell.folders,
          env: environment(shell.folders),
        });
        const pid = app.pid;
        return new Session({
          shell,
          app,
          mainPids: () => (processTable().has(pid) ? [pid] : []),
        });
      }
      const child = launch([binary], shell);
      return new Session({ shell, child, mainPids: () => [child.pid] });
    },
  };
}

export const gnomeTerminal = {
  name: "gnome-terminal",
  available: () => installed("gnome-terminal") && installed("dbus-run-session"),
  async start(shell, { size }) {
    const font = `${peerFont.family} ${peerFont.points}`;
    const child = launch(
      [
        "dbus-run-session",
        "--",
        join(here, "gnome_terminal_session"),
        String(size.cols),
        String(size.rows),
        font,
        shell.rc,
      ],
      shell,
    );
    // The server is started by D-Bus, outside this process's tree but in its process group.
    return new Session({
      shell,
      child,
      mainPids: () => groupMembers(child.pid, "gnome-terminal-"),
    });
  },
};

export const alacritty = {
  name: "alacritty",
  available: () => installed("alacritty"),
  async start(shell, { size }) {
    const child = launch(
      [
        "alacritty",
        ...[
          "-o",
          `font.size=${peerFont.points}`,
          "-o",
          `font.normal.family=${peerFont.family}`,
        ],
        ...[
          "-o",
          `window.dimensions.columns=${size.cols}`,
          "-o",
          `window.dimensions.lines=${size.rows}`,
        ],
        ...["-e", "bash", "--rcfile", shell.rc, "-i"],
      ],
      shell,
    );
    return new Session({ shell, child, mainPids: () => [child.pid] });
  },
};

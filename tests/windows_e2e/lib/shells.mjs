// The shells (the console child as pwsh.exe) running in one Wine prefix, seen from Linux.
import { readFileSync, readdirSync } from "node:fs";
import { waitFor } from "../../e2e/lib/wait.mjs";

/** The Linux pids of the processes of `prefix` whose command line names pwsh.exe. */
export function shellPids(prefix) {
  const pids = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (!readFileSync(`/proc/${name}/cmdline`, "latin1").includes("pwsh.exe"))
        continue;
      const environment = readFileSync(`/proc/${name}/environ`, "latin1").split(
        "\0",
      );
      if (environment.includes(`WINEPREFIX=${prefix}`)) pids.push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  return pids;
}

/** Waits until the shells of `before` have ended and exactly one new shell runs in `prefix`. */
export function waitForShellReplaced(prefix, before) {
  return waitFor(
    () => {
      const now = shellPids(prefix);
      return now.length === 1 && !before.includes(now[0]);
    },
    {
      timeout: 60000,
      message: "the old page's shell to end and the new page's one to run",
    },
  );
}

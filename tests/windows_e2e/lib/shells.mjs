// The shells (the console child as pwsh.exe) running in one Wine prefix, seen from Linux.
import { readFileSync, readdirSync } from "node:fs";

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

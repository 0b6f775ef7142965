// Runs journey files with node's test runner, one file at a time, each file bounded as a whole: the
// journeys bound themselves (lib/journey.mjs), and this catches what hangs outside any journey.
// Usage: node lib/runner.mjs REPORTER FILE…
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

/** node's flags for the journeys: one file at a time, a bound per file, and no file kept alive by a leak. */
export function nodeTestFlags({
  fileBound = Number(process.env.PANELOOM_E2E_FILE_MS ?? 1200000),
} = {}) {
  return ["--test", "--test-concurrency=1", `--test-timeout=${fileBound}`, "--test-force-exit"];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [reporter, ...files] = process.argv.slice(2);
  const run = spawnSync(
    process.execPath,
    [...nodeTestFlags(), `--test-reporter=${reporter}`, ...files],
    {
      stdio: "inherit",
    },
  );
  process.exit(run.status ?? 1);
}

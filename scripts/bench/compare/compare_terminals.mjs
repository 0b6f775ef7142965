// Runs the workloads in Paneloom and its peers, alternating the terminals every round so the machine's
// load hits all alike, and prints the table. Run it through scripts/bench/compare_terminals.
import { rmSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { ensureInputs } from "./inputs.mjs";
import { allowedCores, busyCores } from "./busy_cores.mjs";
import { peakBreakdown, table, threadBreakdown } from "./report.mjs";
import { waitForPrompt } from "./screen.mjs";
import { prepareShell, terminalSize } from "./shell_setup.mjs";
import { alacritty, gnomeTerminal, paneloom } from "./terminals.mjs";
import { workloads } from "./workloads.mjs";
import { waitFor } from "../../../tests/e2e/lib/wait.mjs";
import { key } from "../../../tests/e2e/lib/x11.mjs";

const { values: options } = parseArgs({
  options: {
    binary: { type: "string" },
    quick: { type: "boolean", default: false },
    runs: { type: "string" },
    "flood-seconds": { type: "string" },
    terminals: { type: "string", default: "paneloom,gnome-terminal,alacritty" },
    workloads: {
      type: "string",
      default: workloads.map((w) => w.name).join(","),
    },
    inputs: { type: "string", default: "/tmp/paneloom-bench-inputs" },
    "busy-cores": { type: "string", default: "0" },
  },
});
const runs = Number(options.runs ?? (options.quick ? 1 : 3));
const floodSeconds = Number(
  options["flood-seconds"] ?? (options.quick ? 10 : 30),
);
const fallbackSize = { rows: 36, cols: 118 };

const log = (text) => process.stderr.write(`${text}\n`);
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(" ");

/** The entries of `all` named in the comma-separated `list`, in `all`'s order; unknown names are refused. */
function pick(all, list, what) {
  const names = list.split(",");
  const unknown = names.filter(
    (name) => !all.some((entry) => entry.name === name),
  );
  if (unknown.length) {
    log(`unknown ${what}: ${unknown.join(", ")}`);
    process.exit(2);
  }
  return all.filter((entry) => names.includes(entry.name));
}

const terminals = pick(
  [
    paneloom(options.binary && resolve(options.binary)),
    gnomeTerminal,
    alacritty,
  ],
  options.terminals,
  "terminal",
);
for (const terminal of terminals.filter((t) => !t.available()))
  log(
    terminal.name === "paneloom"
      ? `paneloom: no binary at ${options.binary}, left out`
      : `${terminal.name}: not installed, left out (scripts/bench/setup installs the peers)`,
  );
const present = terminals.filter((t) => t.available());
const chosen = pick(workloads, options.workloads, "workload");

/**
 * One untimed start of each terminal warms the file cache and reads its rows × columns at a second
 * prompt (Paneloom's pane is resized after its shell starts); Paneloom's size is the peers' size.
 */
async function warmUp() {
  let size = fallbackSize;
  const sizes = {};
  for (const terminal of present) {
    const shell = prepareShell();
    const session = await terminal.start(shell, { size });
    await waitForPrompt({ timeout: 120000 });
    await sleep(1000);
    rmSync(shell.size, { force: true });
    key("Return");
    sizes[terminal.name] = await waitFor(() => terminalSize(shell), {
      message: `${terminal.name}'s size`,
    });
    if (terminal.name === "paneloom") size = sizes.paneloom;
    await session.stop();
  }
  return { size, sizes };
}

const began = Date.now();
log(`load average at start: ${load()} on ${cpus().length} cores`);
const busy = busyCores(Number(options["busy-cores"]));
if (busy.cores.length) log(`busy loops on cores ${busy.cores.join(",")}`);
const inputs = ensureInputs(options.inputs);
const { size, sizes } = await warmUp();

const results = {};
for (let round = 0; round < runs; round++) {
  const order = present.map((_, i) => present[(i + round) % present.length]);
  for (const workload of chosen) {
    if (workload.once && round > 0) continue;
    for (const terminal of order) {
      const context = {
        terminal,
        size,
        inputs,
        floodSeconds,
        keyPresses: 20,
        interrupts: options.quick ? 1 : 3,
      };
      try {
        const sample = await workload.run(context);
        ((results[workload.name] ??= {})[terminal.name] ??= []).push(sample);
        log(
          `round ${round + 1}: ${workload.name} in ${terminal.name}: ${workload.brief(sample)}`,
        );
      } catch (error) {
        log(
          `round ${round + 1}: ${workload.name} in ${terminal.name} failed: ${error.message}`,
        );
      }
      await sleep(500);
    }
  }
}

busy.stop();

const names = present.map((t) => t.name);
console.log(table(results, names));
console.log(threadBreakdown(results, names));
const breakdown = peakBreakdown(results);
if (breakdown) console.log(`\nPaneloom at its flood peak: ${breakdown}`);
console.log(
  `columns × rows: ${names.map((name) => `${name} ${sizes[name].cols}×${sizes[name].rows}`).join(", ")}`,
);
console.log(
  `on cores ${allowedCores().join(",")}` +
    (busy.cores.length
      ? `, of them ${busy.cores.join(",")} busy with loops`
      : ""),
);
console.log(
  `${runs} round(s), flood ${floodSeconds} s; took ${Math.round((Date.now() - began) / 1000)} s; ` +
    `load average now ${load()} on ${cpus().length} cores`,
);

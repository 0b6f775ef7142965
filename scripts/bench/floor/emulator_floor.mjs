// What xterm.js costs in this WebKitGTK with nothing of Paneloom's around it: MiniBrowser shows one
// terminal with Paneloom's options at Paneloom's pane size (121 × 31 on the compare benchmark's display,
// which prints it), fed from memory (no host, pseudo-terminal or channel), and this prints its
// throughput and its process tree's memory in the compare benchmark's terms. Run it through
// scripts/bench/emulator_floor.
import { execFileSync } from "node:child_process";
import {
  createReadStream,
  existsSync,
  readdirSync,
  readFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { ensureInputs } from "../compare/inputs.mjs";
import { rssOf, pssOf, totalMiB } from "../compare/process_tree.mjs";
import { allowedCores, busyCores } from "../compare/busy_cores.mjs";
import { threadBreakdown } from "../compare/report.mjs";
import { median } from "../compare/stats.mjs";
import { spent, threadTimes, totals } from "../compare/thread_cpu.mjs";
import { launch, Session } from "../compare/terminals.mjs";
import { freshFolders } from "../../../tests/e2e/lib/app.mjs";
import { waitFor } from "../../../tests/e2e/lib/wait.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const ui = resolve(here, "../../../ui");
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const { values: options } = parseArgs({
  options: {
    runs: { type: "string", default: "3" },
    size: { type: "string", default: "121x31" },
    "flood-seconds": { type: "string", default: "30" },
    inputs: { type: "string", default: "/tmp/paneloom-bench-inputs" },
    "busy-cores": { type: "string", default: "0" },
    carriage: { type: "boolean", default: false },
  },
});
const runs = Number(options.runs);
const [cols, rows] = options.size.split("x").map(Number);
const floodSeconds = Number(options["flood-seconds"]);
const log = (text) => process.stderr.write(`${text}\n`);

/** The page's files: xterm.js as installed for the interface, and the interface's own terminal options. */
function pageFiles() {
  const xterm = join(ui, "node_modules/@xterm/xterm");
  const ts = createRequire(join(ui, "package.json"))("typescript");
  const options = ts.transpileModule(
    readFileSync(join(ui, "src/terminal/terminalTheme.ts"), "utf8"),
    {
      compilerOptions: {
        module: ts.ModuleKind.ESNext,
        target: ts.ScriptTarget.ES2022,
      },
    },
  ).outputText;
  const file = (type, path) => ({ type, body: readFileSync(path) });
  return new Map([
    ["/", file("text/html", join(here, "index.html"))],
    ["/floor_page.mjs", file("text/javascript", join(here, "floor_page.mjs"))],
    ["/terminal_options.mjs", { type: "text/javascript", body: options }],
    ["/xterm.mjs", file("text/javascript", join(xterm, "lib/xterm.mjs"))],
    ["/xterm.css", file("text/css", join(xterm, "css/xterm.css"))],
  ]);
}

/**
 * The variables Paneloom sets for its web process, read from the host's table so both run alike (those
 * marked for software GL only where /dev/dri has no render node, as the host decides); values already
 * in the environment win there too.
 */
function webProcessTuning() {
  const source = readFileSync(
    resolve(here, "../../../src/platform/window/gtk_web_process_tuning.cpp"),
    "utf8",
  );
  const table = [
    ...source.matchAll(/Variable\{"(\w+)", "([^"]*)"(, true)?\}/g),
  ];
  if (table.length === 0)
    throw new Error("no web process variables found in gtk_web_process_tuning.cpp");
  let nodes = [];
  try {
    nodes = readdirSync("/dev/dri");
  } catch {
    // no graphics devices at all
  }
  const hardwareGl = nodes.some((name) => name.startsWith("renderD"));
  const variables = {};
  for (const [, name, value, softwareOnly] of table)
    if (!(name in process.env) && !(softwareOnly && hardwareGl))
      variables[name] = value;
  return variables;
}

function ensureSeq(folder) {
  const path = join(folder, "seq.txt");
  if (!existsSync(path))
    execFileSync("sh", ["-c", 'seq 1 1000000 > "$1"', "sh", path]);
  return path;
}

/** Serves the page and the input files, and keeps what the page reports. */
function startServer(files, inputs) {
  const reports = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    if (path === "/report") {
      let body = "";
      request.on("data", (part) => (body += part));
      request.on("end", () => {
        reports.push(JSON.parse(body));
        response.end();
      });
      return;
    }
    const input =
      path.startsWith("/inputs/") && inputs[path.slice("/inputs/".length)];
    if (input) {
      response.setHeader("Content-Type", "application/octet-stream");
      createReadStream(input).pipe(response);
      return;
    }
    const file = files.get(path);
    if (!file) {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader("Content-Type", file.type);
    response.end(file.body);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, reports, port: server.address().port }),
    ),
  );
}

/** Opens the page with `params`; the running session and a wait for the page's report that has `key`. */
function open(site, params) {
  site.reports.length = 0;
  const query = new URLSearchParams({ cols, rows, ...params });
  const shell = { folders: freshFolders() };
  const child = launch(
    [miniBrowser, "--full-screen", `http://127.0.0.1:${site.port}/?${query}`],
    shell,
  );
  const session = new Session({ shell, child, mainPids: () => [child.pid] });
  const report = (key, timeout, interval = 50) =>
    waitFor(
      () => {
        const error = site.reports.find((fields) => fields.error);
        if (error) throw new Error(error.error);
        return site.reports.find((fields) => key in fields);
      },
      { timeout, interval, message: `the page's "${key}" report` },
    );
  return { session, report };
}

async function throughput(site, input) {
  const { session, report } = open(site, {
    workload: "file",
    input: `/inputs/${input}`,
    ...(options.carriage ? { carriage: "1" } : {}),
  });
  try {
    await report("writing", 60000, 10);
    const tree = await session.tree();
    const before = threadTimes(tree);
    const { seconds } = await report("seconds", 180000, 20);
    return { seconds, threads: spent(before, threadTimes(tree)) };
  } finally {
    await session.stop();
  }
}

async function idle(site) {
  const { session, report } = open(site, { workload: "idle" });
  try {
    await report("ready", 30000);
    await sleep(3000); // as the compare benchmark lets a start settle
    const tree = await session.tree();
    return { rss: totalMiB(rssOf(tree)), pss: totalMiB(pssOf(tree)) };
  } finally {
    await session.stop();
  }
}

async function flood(site) {
  const { session, report } = open(site, {
    workload: "flood",
    seconds: floodSeconds,
  });
  try {
    await report("flooding", 30000);
    let peak = 0;
    const until = Date.now() + floodSeconds * 1000;
    while (Date.now() < until) {
      peak = Math.max(peak, totalMiB(rssOf(await session.tree())));
      await sleep(250);
    }
    await report("done", 30000);
    return peak;
  } finally {
    await session.stop();
  }
}

const made = ensureInputs(options.inputs);
const inputs = {
  cat: made["base64.txt"],
  seq: ensureSeq(options.inputs),
  sgr: made["sgr.txt"],
};
const site = await startServer(pageFiles(), inputs);
const tuning = webProcessTuning();
Object.assign(process.env, tuning);
log(`web process variables as Paneloom sets them: ${JSON.stringify(tuning)}`);
const busy = busyCores(Number(options["busy-cores"]));
if (busy.cores.length) log(`busy loops on cores ${busy.cores.join(",")}`);
const samples = { cat: [], seq: [], sgr: [], rss: [], pss: [] };
const threadRuns = { cat: [], seq: [], sgr: [] };
for (let round = 1; round <= runs; round++) {
  for (const name of Object.keys(inputs)) {
    const { seconds, threads } = await throughput(site, name);
    samples[name].push(seconds);
    threadRuns[name].push({ seconds, threads });
    const sum = totals(threads, seconds);
    log(
      `round ${round}: ${name} ${seconds.toFixed(2)} s, ${sum.cpu.toFixed(1)} CPU-s, ` +
        `${sum.busyCores.toFixed(1)} cores busy, ${sum.waitingThreads.toFixed(1)} threads waiting`,
    );
  }
  const memory = await idle(site);
  samples.rss.push(memory.rss);
  samples.pss.push(memory.pss);
  log(
    `round ${round}: idle RSS ${Math.round(memory.rss)} MiB, PSS ${Math.round(memory.pss)} MiB`,
  );
}
const peak = await flood(site);
busy.stop();

const range = (values, digits) =>
  `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
console.log(
  `| xterm.js alone in MiniBrowser, ${cols}×${rows}` +
    `${options.carriage ? ", fed as the host carries output" : ""} | median (range) |`,
);
console.log("| --- | --- |");
console.log(`| cat 100 MiB base64, s | ${range(samples.cat, 2)} |`);
console.log(`| seq 1 1000000, s | ${range(samples.seq, 2)} |`);
console.log(`| 20 MiB SGR lines, s | ${range(samples.sgr, 2)} |`);
console.log(`| idle RSS of the tree, MiB | ${range(samples.rss, 0)} |`);
console.log(`| idle PSS of the tree, MiB | ${range(samples.pss, 0)} |`);
for (const name of Object.keys(threadRuns)) {
  const runsOf = threadRuns[name];
  const of = (pick) =>
    runsOf.map((run) => pick(totals(run.threads, run.seconds)));
  console.log(
    `| ${name}: CPU-s of the tree | ${range(
      of((t) => t.cpu),
      1,
    )} |`,
  );
  console.log(
    `| ${name}: cores busy | ${range(
      of((t) => t.busyCores),
      1,
    )} |`,
  );
  console.log(
    `| ${name}: threads waiting to run | ${range(
      of((t) => t.waitingThreads),
      1,
    )} |`,
  );
}
console.log(
  `| peak RSS in a ${floodSeconds} s flood, MiB | ${Math.round(peak)} |`,
);
console.log(
  threadBreakdown(
    Object.fromEntries(
      Object.entries(threadRuns).map(([name, runs]) => [name, { floor: runs }]),
    ),
    ["floor"],
  ),
);
console.log(
  `on cores ${allowedCores().join(",")}` +
    (busy.cores.length
      ? `, of them ${busy.cores.join(",")} busy with loops`
      : ""),
);
site.server.close();

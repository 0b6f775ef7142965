// The benchmark's table: per figure the median of each terminal's samples, Paneloom's speed as a ratio
// to each peer's (> 1: Paneloom is faster) and the figure's target, which is information, never a verdict.
import { median, percentile } from "./stats.mjs";
import { totals } from "./thread_cpu.mjs";

const fixed = (digits) => (value) =>
  Number.isFinite(value) ? value.toFixed(digits) : "–";
const one = fixed(1);
const two = fixed(2);
const whole = fixed(0);

const samplesOf = (results, terminal, workload, pick) =>
  (results[workload]?.[terminal] ?? []).flatMap((sample) => {
    const value = pick(sample);
    return Array.isArray(value)
      ? value
      : value === undefined || value === null
        ? []
        : [value];
  });

function spread(samples, format) {
  if (samples.length === 0) return "–";
  const text = format(median(samples));
  return samples.length < 2
    ? text
    : `${text} (${format(Math.min(...samples))}–${format(Math.max(...samples))})`;
}

/** The table's rows: whose samples, how to reduce and show them, whether a ratio applies, the target. */
const figures = [
  {
    label: "cat 100 MiB base64, s",
    workload: "cat",
    pick: (s) => s.seconds,
    format: two,
    ratio: true,
    target: "> 1 vs both",
  },
  {
    label: "seq 1 1000000, s",
    workload: "seq",
    pick: (s) => s.seconds,
    format: two,
    ratio: true,
    target: "> 1 vs gnome-terminal",
  },
  {
    label: "20 MiB SGR lines, s",
    workload: "sgr",
    pick: (s) => s.seconds,
    format: two,
    ratio: true,
    target: "> 1 vs gnome-terminal",
  },
  ...["cat", "seq", "sgr"].flatMap((workload) => [
    {
      label: `${workload}: CPU-s of the tree`,
      workload,
      pick: (s) => s.threads && totals(s.threads, s.seconds).cpu,
      format: one,
      target: workload === "cat" ? "Paneloom ≤ 10" : undefined,
    },
    {
      label: `${workload}: cores busy`,
      workload,
      pick: (s) => s.threads && totals(s.threads, s.seconds).busyCores,
      format: one,
    },
    {
      label: `${workload}: threads waiting to run`,
      workload,
      pick: (s) => s.threads && totals(s.threads, s.seconds).waitingThreads,
      format: one,
    },
  ]),
  {
    label: "start → first prompt, ms",
    workload: "start",
    pick: (s) => s.startMs,
    format: whole,
  },
  {
    label: "idle, one pane: RSS, MiB",
    workload: "start",
    pick: (s) => s.idleRss,
    format: whole,
  },
  {
    label: "idle, one pane: PSS, MiB",
    workload: "start",
    pick: (s) => s.idlePss,
    format: whole,
    target: "Paneloom < 250",
  },
  {
    label: "key → drawn, median ms",
    workload: "keys",
    pick: (s) => s.drawnMs,
    format: one,
    target: "≤ gnome-terminal",
  },
  {
    label: "key → drawn, p90 ms",
    workload: "keys",
    pick: (s) => s.drawnMs,
    format: one,
    reduce: (v) => percentile(v, 90),
  },
  {
    label: "key → in the DOM, median ms",
    workload: "keys",
    pick: (s) => s.domMs,
    format: one,
    target: "< 10",
  },
  {
    label: "yes flood: peak RSS of the tree, MiB",
    workload: "flood",
    pick: (s) => s.peakRss,
    format: whole,
    target: "< 400",
  },
  {
    label: "Ctrl+C in the flood → prompt drawn, ms",
    workload: "flood",
    pick: (s) => s.ctrlCMs,
    format: whole,
    target: "< 150",
  },
  {
    label: "flood: page timer gap p50, ms",
    workload: "flood",
    pick: (s) => s.page?.gaps,
    format: one,
    reduce: median,
  },
  {
    label: "flood: page timer gap p99, ms",
    workload: "flood",
    pick: (s) => s.page?.gaps,
    format: one,
    reduce: (v) => percentile(v, 99),
    target: "≤ 120",
  },
  {
    label: "flood: page timer gap max, ms",
    workload: "flood",
    pick: (s) => s.page?.gaps,
    format: one,
    reduce: (v) => Math.max(...v),
  },
  {
    label: "flood: host command p50, ms",
    workload: "flood",
    pick: (s) => s.page?.trips,
    format: one,
    reduce: median,
  },
  {
    label: "flood: host command p99, ms",
    workload: "flood",
    pick: (s) => s.page?.trips,
    format: one,
    reduce: (v) => percentile(v, 99),
    target: "< 50",
  },
];

function cell(figure, samples) {
  if (samples.length === 0) return "–";
  return figure.reduce
    ? figure.format(figure.reduce(samples))
    : spread(samples, figure.format);
}

/** The table as Markdown; `results[workload][terminal]` holds each run's sample. */
export function table(results, terminals) {
  // Ratios need Paneloom's own figure.
  const peers = terminals.includes("paneloom")
    ? terminals.filter((name) => name !== "paneloom")
    : [];
  const header = [
    "figure",
    ...terminals,
    ...peers.map((peer) => `Paneloom ÷ ${peer}`),
    "target",
  ];
  const rows = [];
  for (const figure of figures) {
    if (!results[figure.workload]) continue;
    const samples = Object.fromEntries(
      terminals.map((name) => [
        name,
        samplesOf(results, name, figure.workload, figure.pick),
      ]),
    );
    if (terminals.every((name) => samples[name].length === 0)) continue;
    const ratios = peers.map((peer) =>
      figure.ratio ? two(median(samples[peer]) / median(samples.paneloom)) : "",
    );
    rows.push([
      figure.label,
      ...terminals.map((name) => cell(figure, samples[name])),
      ...ratios,
      figure.target ?? "",
    ]);
  }
  const line = (cells) => `| ${cells.join(" | ")} |`;
  return [line(header), line(header.map(() => "---")), ...rows.map(line)].join(
    "\n",
  );
}

/** Paneloom's processes at its flood peak, largest first. */
export function peakBreakdown(results) {
  const sample = results.flood?.paneloom?.[0];
  if (!sample?.peakRows?.length) return "";
  const byName = new Map();
  for (const row of sample.peakRows)
    byName.set(row.comm, (byName.get(row.comm) ?? 0) + row.kib / 1024);
  return [...byName]
    .sort((a, b) => b[1] - a[1])
    .map(([name, mib]) => `${name} ${whole(mib)} MiB`)
    .join(", ");
}

/**
 * Per timed workload and terminal, the threads that spent the most (over a tenth of a CPU-second),
 * as medians over the runs of CPU-seconds and seconds waiting to run; a pool's threads are one row.
 */
export function threadBreakdown(results, terminals, { rows = 12 } = {}) {
  const lines = [];
  for (const workload of ["cat", "seq", "sgr"])
    for (const terminal of terminals) {
      const samples = (results[workload]?.[terminal] ?? []).filter(
        (sample) => sample.threads,
      );
      if (samples.length === 0) continue;
      const groups = new Map();
      for (const sample of samples)
        for (const row of sample.threads) {
          const key = `${row.process} ${row.thread}`;
          const group = groups.get(key) ?? {
            count: row.count,
            cpu: [],
            wait: [],
          };
          group.cpu.push(row.cpu);
          group.wait.push(row.wait);
          groups.set(key, group);
        }
      // A thread missing from a run spent nothing in it.
      const pad = (values) => [
        ...values,
        ...Array(samples.length - values.length).fill(0),
      ];
      const ranked = [...groups]
        .map(([name, g]) => ({
          name,
          count: g.count,
          cpu: median(pad(g.cpu)),
          wait: median(pad(g.wait)),
        }))
        .filter((row) => row.cpu >= 0.1)
        .sort((a, b) => b.cpu - a.cpu)
        .slice(0, rows);
      const wall = median(samples.map((sample) => sample.seconds));
      lines.push(
        `\n${workload} in ${terminal} (median wall ${two(wall)} s): thread, CPU-s, s waiting to run`,
      );
      for (const row of ranked)
        lines.push(
          `  ${row.name}${row.count > 1 ? ` ×${row.count}` : ""}: ${two(row.cpu)}, ${two(row.wait)}`,
        );
    }
  return lines.join("\n");
}

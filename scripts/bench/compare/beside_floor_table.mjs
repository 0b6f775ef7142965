// The table of scripts/bench/beside_floor: from its lines "<round> <variant> <who> <workload> <seconds>
// <CPU-s>", the medians (and ranges) of each bench's figures and of each round's ratio to the floor.
import { readFileSync } from "node:fs";
import { median } from "./stats.mjs";

const rows = readFileSync(process.argv[2], "utf8")
  .trim()
  .split("\n")
  .map((line) => line.split(" "));
const text = (values, digits = 2) =>
  values.length
    ? `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`
    : "–";
const variants = [...new Set(rows.map((r) => r[1]))];
const labelled = variants.length > 1 || variants[0] !== "-";
console.log(
  `| ${labelled ? "variant | " : ""}workload | Paneloom s | floor s | floor --carriage s | ` +
    "Paneloom ÷ floor | carriage ÷ floor | Paneloom CPU-s | floor CPU-s |",
);
console.log(
  `| ${labelled ? "--- | " : ""}--- | --- | --- | --- | --- | --- | --- | --- |`,
);
for (const workload of ["cat", "seq", "sgr"]) {
  for (const variant of variants) {
    // Per bench, each round's [seconds, CPU-s] by round number.
    const of = (who) =>
      new Map(
        rows
          .filter((r) => r[1] === variant && r[2] === who && r[3] === workload)
          .map((r) => [r[0], [Number(r[4]), Number(r[5])]]),
      );
    const [p, f, c] = ["paneloom", "floor", "carriage"].map(of);
    const seconds = (runs) => [...runs.values()].map(([s]) => s);
    const cpu = (runs) => [...runs.values()].map(([, cpu]) => cpu);
    const ratio = (runs) =>
      [...runs]
        .filter(([round]) => f.has(round))
        .map(([round, [s]]) => s / f.get(round)[0]);
    console.log(
      `| ${labelled ? `${variant} | ` : ""}${workload} | ${text(seconds(p))} | ${text(seconds(f))} | ` +
        `${text(seconds(c))} | ${text(ratio(p))}× | ${text(ratio(c))}× | ${text(cpu(p), 1)} | ${text(cpu(f), 1)} |`,
    );
  }
}

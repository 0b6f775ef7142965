// Other work on the same processors: busy loops, each pinned to one of the processors this process may
// run on, so that a run under `taskset -c 4-7` with two loops measures a terminal on four cores of
// which two are taken. The loops end with `stop` or, at the latest, with this process.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";

/** The processors this process may run on, from "0-3,6" in /proc/self/status. */
export function allowedCores() {
  const line = /^Cpus_allowed_list:\s*(.+)$/m.exec(
    readFileSync("/proc/self/status", "utf8"),
  );
  return line[1].split(",").flatMap((range) => {
    const [first, last = first] = range.split("-").map(Number);
    return Array.from({ length: last - first + 1 }, (_, i) => first + i);
  });
}

/** Starts `count` loops on the last `count` allowed processors; `stop()` ends them. */
export function busyCores(count) {
  if (count <= 0) return { cores: [], stop() {} };
  const allowed = allowedCores();
  if (count >= allowed.length)
    throw new Error(
      `${count} busy cores leave none of the ${allowed.length} allowed (${allowed.join(",")})`,
    );
  const cores = allowed.slice(-count);
  const loops = cores.map((core) =>
    spawn("taskset", ["-c", String(core), "sh", "-c", "while :; do :; done"], {
      stdio: "ignore",
    }),
  );
  const stop = () => {
    for (const loop of loops) if (loop.exitCode === null) loop.kill("SIGKILL");
  };
  process.on("exit", stop);
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"])
    process.once(signal, () => {
      stop();
      process.kill(process.pid, signal);
    });
  return { cores, stop };
}

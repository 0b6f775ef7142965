// Where a terminal's processor time goes: every thread of its process tree, its time on a processor and
// its time runnable but waiting for one (from /proc/<pid>/task/<tid>/schedstat), taken twice and
// subtracted. Threads of one kind (a pool's numbered workers) are summed under one name; a process's
// first thread is "(main)", whatever it is called.
import { readdirSync } from "node:fs";
import { processTable, read } from "../../../tests/e2e/lib/processes.mjs";

const ticksPerSecond = 100; // USER_HZ, as /proc/<pid>/stat counts children's times

/**
 * The threads of `pids` now: "pid/tid" → {process, thread, cpu, wait} in seconds, and per process
 * the processor time of its children already waited for (jobs the shell ran and reaped).
 */
export function threadTimes(pids, table = processTable()) {
  const threads = new Map();
  const reaped = new Map();
  for (const pid of pids) {
    const process = table.get(pid)?.comm ?? "?";
    let tids;
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // ended meanwhile
    }
    for (const tid of tids) {
      const schedstat = read(`/proc/${pid}/task/${tid}/schedstat`);
      if (!schedstat) continue;
      const [cpu, wait] = schedstat.trim().split(" ").map(Number);
      threads.set(`${pid}/${tid}`, {
        process,
        thread:
          Number(tid) === pid
            ? "(main)"
            : (read(`/proc/${pid}/task/${tid}/comm`) ?? "?").trim(),
        cpu: cpu / 1e9,
        wait: wait / 1e9,
      });
    }
    const stat = read(`/proc/${pid}/stat`);
    if (stat) {
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // cutime and cstime: fields 16 and 17 of the whole line.
      reaped.set(pid, {
        process,
        cpu: (Number(fields[13]) + Number(fields[14])) / ticksPerSecond,
      });
    }
  }
  return { threads, reaped };
}

/** A pool's workers under one name: "llvmpipe-3" and "llvmpipe-0" are both "llvmpipe-*". */
const kind = (thread) => thread.replace(/\d+$/, "*");

/**
 * What the threads spent between two readings, by process and kind of thread, largest first:
 * [{process, thread, count, cpu, wait}]; threads that began meanwhile count from zero, and the
 * children a process reaped meanwhile appear as its thread "(reaped jobs)" with no waiting time.
 */
export function spent(before, after) {
  const groups = new Map();
  const add = (process, thread, cpu, wait) => {
    const key = `${process}\u0000${thread}`;
    const group = groups.get(key) ?? {
      process,
      thread,
      count: 0,
      cpu: 0,
      wait: 0,
    };
    group.count += 1;
    group.cpu += cpu;
    group.wait += wait;
    groups.set(key, group);
  };
  for (const [id, now] of after.threads) {
    const then = before.threads.get(id) ?? { cpu: 0, wait: 0 };
    add(
      now.process,
      kind(now.thread),
      now.cpu - then.cpu,
      now.wait - then.wait,
    );
  }
  for (const [pid, now] of after.reaped) {
    const cpu = now.cpu - (before.reaped.get(pid)?.cpu ?? 0);
    if (cpu > 0) add(now.process, "(reaped jobs)", cpu, 0);
  }
  return [...groups.values()]
    .filter((group) => group.cpu > 0 || group.wait > 0)
    .sort((a, b) => b.cpu - a.cpu);
}

/** The tree's totals of `spent`'s rows over `seconds` of wall time: CPU-seconds and cores busy and waiting. */
export function totals(rows, seconds) {
  const cpu = rows.reduce((sum, row) => sum + row.cpu, 0);
  const wait = rows.reduce((sum, row) => sum + row.wait, 0);
  return {
    cpu,
    wait,
    busyCores: cpu / seconds,
    waitingThreads: wait / seconds,
  };
}

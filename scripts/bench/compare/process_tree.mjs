// The processes of one terminal as /proc shows them: a main process and everything below it, and
// their memory (resident and proportional set sizes).
import { readdirSync, readFileSync } from "node:fs";

function read(path) {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return null; // the process ended meanwhile
  }
}

/** Every process now: pid → {ppid, pgid, comm}. */
export function processTable() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = read(`/proc/${entry}/stat`);
    if (!stat) continue;
    // The command name may hold spaces and parentheses: the fields start after its last ")".
    const close = stat.lastIndexOf(")");
    const fields = stat.slice(close + 2).split(" ");
    table.set(Number(entry), {
      comm: stat.slice(stat.indexOf("(") + 1, close),
      ppid: Number(fields[1]),
      pgid: Number(fields[2]),
    });
  }
  return table;
}

/** The given processes and all their descendants. */
export function treeOf(roots, table = processTable()) {
  const tree = new Set(roots.filter((pid) => table.has(pid)));
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, { ppid }] of table)
      if (!tree.has(pid) && tree.has(ppid)) {
        tree.add(pid);
        grew = true;
      }
  }
  return [...tree];
}

/** Members of a process group whose command name is `comm` (all members without it). */
export function groupMembers(pgid, comm, table = processTable()) {
  return [...table]
    .filter(([, p]) => p.pgid === pgid && (!comm || p.comm === comm))
    .map(([pid]) => pid);
}

function kib(text, field) {
  const match = text && new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
  return match ? Number(match[1]) : 0;
}

/** Resident set size of each process, in KiB: [{pid, comm, kib}]. */
export function rssOf(pids, table = processTable()) {
  return pids.map((pid) => ({
    pid,
    comm: table.get(pid)?.comm ?? "?",
    kib: kib(read(`/proc/${pid}/status`), "VmRSS"),
  }));
}

/** Proportional set size of each process (shared pages split among their users), in KiB. */
export function pssOf(pids, table = processTable()) {
  return pids.map((pid) => ({
    pid,
    comm: table.get(pid)?.comm ?? "?",
    kib: kib(read(`/proc/${pid}/smaps_rollup`), "Pss"),
  }));
}

export const totalMiB = (rows) =>
  rows.reduce((sum, row) => sum + row.kib, 0) / 1024;

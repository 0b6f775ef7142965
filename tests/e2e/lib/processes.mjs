// The processes running now as /proc shows them, and a process's descendants.
import { readdirSync, readFileSync } from "node:fs";

/** A /proc file's text, or null once its process has ended. */
export function read(path) {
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

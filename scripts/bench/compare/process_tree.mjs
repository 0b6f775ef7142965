// The processes of one terminal as /proc shows them: a main process and everything below it, and
// their memory (resident and proportional set sizes).
import { processTable, read } from "../../../tests/e2e/lib/processes.mjs";

export {
  groupMembers,
  processTable,
  treeOf,
} from "../../../tests/e2e/lib/processes.mjs";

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

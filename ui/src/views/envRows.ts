// The rows of the environment editor and the environment entries they stand for.
import { randomUuid } from "../model/ids";
import type { EnvMutation } from "../model/paneTree";

export interface EnvRow {
  /** The row's identity in the list; never saved. */
  id: string;
  key: string;
  value: string;
}

export function newEnvRow(key = "", value = ""): EnvRow {
  return { id: randomUuid(), key, value };
}

/** One row per "set" entry, in order; other entries have no row. */
export function rowsFromEntries(entries: readonly EnvMutation[]): EnvRow[] {
  return entries.flatMap((entry) =>
    entry.op === "set" ? [newEnvRow(entry.key, entry.value)] : [],
  );
}

/** One "set" entry per row whose key is not blank: the key trimmed, the value exactly as typed. */
export function entriesFromRows(rows: readonly EnvRow[]): EnvMutation[] {
  return rows.flatMap((row) => {
    const key = row.key.trim();
    return key === "" ? [] : [{ op: "set" as const, key, value: row.value }];
  });
}

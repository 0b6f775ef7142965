// The rows of the environment editor and the environment entries they stand for.
import { randomUuid } from "../model/ids";
import type { EnvMutation } from "../model/paneTree";

export interface EnvRow {
  /** The row's identity in the list; never saved. */
  id: string;
  /** An "unset" row has no value: it removes its variable. */
  op: EnvMutation["op"];
  key: string;
  value: string;
}

export function newEnvRow(key = "", value = ""): EnvRow {
  return { id: randomUuid(), op: "set", key, value };
}

/** One row per entry, in order; an "unset" entry keeps its kind so that an edit never drops it. */
export function rowsFromEntries(entries: readonly EnvMutation[]): EnvRow[] {
  return entries.map((entry) =>
    entry.op === "set"
      ? newEnvRow(entry.key, entry.value)
      : { ...newEnvRow(entry.key), op: "unset" as const },
  );
}

/** One entry per row whose key is not blank: the key trimmed, a value exactly as typed. */
export function entriesFromRows(rows: readonly EnvRow[]): EnvMutation[] {
  return rows.flatMap((row): EnvMutation[] => {
    const key = row.key.trim();
    if (key === "") return [];
    return [row.op === "set" ? { op: "set", key, value: row.value } : { op: "unset", key }];
  });
}

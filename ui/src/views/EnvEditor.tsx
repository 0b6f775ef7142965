// The list of environment variables of a profile or a pane. It reads its `value` once, when created;
// every edit reports the whole list.
import { useState } from "react";
import type { EnvMutation } from "../model/paneTree";
import { entriesFromRows, newEnvRow, rowsFromEntries, type EnvRow } from "./envRows";
import { useTranslate } from "./hooks/useTranslate";

export interface EnvEditorProps {
  value: readonly EnvMutation[];
  onChange: (entries: EnvMutation[]) => void;
}

export function EnvEditor({ value, onChange }: EnvEditorProps) {
  const t = useTranslate();
  const [rows, setRows] = useState(() => rowsFromEntries(value));

  const update = (next: EnvRow[]) => {
    setRows(next);
    onChange(entriesFromRows(next));
  };
  const edit = (id: string, fields: Partial<EnvRow>) =>
    update(rows.map((row) => (row.id === id ? { ...row, ...fields } : row)));

  return (
    <div className="env-editor">
      {rows.map((row) => (
        <div className="pane-env-row" key={row.id}>
          <input
            type="text"
            placeholder="KEY"
            value={row.key}
            onChange={(event) => edit(row.id, { key: event.target.value })}
          />
          {row.op === "set" ? (
            <>
              <span>=</span>
              <input
                type="text"
                placeholder={t("env.valuePlaceholder")}
                value={row.value}
                onChange={(event) => edit(row.id, { value: event.target.value })}
              />
            </>
          ) : (
            <span className="pane-env-unset">{t("env.unset")}</span>
          )}
          <button
            type="button"
            className="pane-env-del"
            title={t("env.remove")}
            onClick={() => update(rows.filter((other) => other.id !== row.id))}
          >
            ×
          </button>
        </div>
      ))}
      <button type="button" className="pane-env-add" onClick={() => update([...rows, newEnvRow()])}>
        {t("env.add")}
      </button>
    </div>
  );
}

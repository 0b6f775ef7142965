// A settings file kept in step with a store: every change of what the file holds restarts one timer,
// and when it fires the file gets the text of the state of that change.
import type { StoreApi } from "zustand/vanilla";
import { delayedSave } from "./delayedSave";
import { modelHost, type SettingsFile } from "./hostPort";
import type { SettingsBackup } from "./settingsBackup";

export interface AutosaveOptions<S> {
  file: SettingsFile;
  delayMs: number;
  /** Copies the stored file aside before the first write over it, when it could not be used. */
  backup: SettingsBackup;
  /** Whether the change from `previous` to `state` is one the file must get. */
  changed(state: S, previous: S): boolean;
  text(state: S): string;
}

export interface Autosave {
  /** Starts watching the store; a second start keeps the one watch. Answers the way to stop. */
  start(): () => void;
  /** Writes now what is waiting; resolves once the last write begun has been answered. */
  flush(): Promise<void>;
}

export function autosave<S>(store: StoreApi<S>, options: AutosaveOptions<S>): Autosave {
  const { file, backup } = options;
  let changedTo: S = store.getState();
  const save = delayedSave(options.delayMs, () => {
    const contents = options.text(changedTo);
    return backup.save(() =>
      modelHost()
        .writeSettingsFile(file, contents)
        .catch((error: unknown) => console.warn(`[Paneloom] ${file} 存檔失敗：`, error)),
    );
  });
  let unsubscribe: (() => void) | null = null;
  return {
    start() {
      unsubscribe ??= store.subscribe((state, previous) => {
        if (!options.changed(state, previous)) return;
        changedTo = state;
        save.schedule();
      });
      const stop = unsubscribe;
      return () => {
        if (unsubscribe !== stop) return;
        stop();
        unsubscribe = null;
      };
    },
    flush: () => save.flush(),
  };
}

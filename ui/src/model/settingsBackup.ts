// A settings file that exists but could not be used is copied beside itself ("profiles.json.bak",
// "workspace.json.bak") before the first save over it, so that the user can get it back.
import { modelHost, type SettingsFile } from "./hostPort";

export interface SettingsBackup {
  /** The stored file could not be used: a copy must be kept before anything is written over it. */
  markUnusable(): void;
  /**
   * Runs a save of the file: at once when there is nothing to keep, else once the copy has been
   * kept, and not at all when it could not be.
   */
  save(write: () => Promise<void>): Promise<void>;
}

export function settingsBackup(file: SettingsFile): SettingsBackup {
  let unusable = false;
  // Saves that meet a copy under way wait for it, so a later save never copies the first one's text.
  let copying: Promise<boolean> | undefined;

  const copy = async (): Promise<boolean> => {
    try {
      const kept = await modelHost().backupSettingsFile(file);
      if (kept !== null) console.warn(`[Paneloom] ${file} 無法使用，原檔已備份為：`, kept);
      unusable = false;
      return true;
    } catch (error) {
      // Without a copy the file is not replaced; the next save tries again.
      console.warn(`[Paneloom] ${file} 備份失敗，未覆寫原檔：`, error);
      return false;
    } finally {
      copying = undefined;
    }
  };

  return {
    markUnusable() {
      unusable = true;
    },
    save(write) {
      if (!unusable) return write();
      return (copying ??= copy()).then((kept) => (kept ? write() : undefined));
    },
  };
}

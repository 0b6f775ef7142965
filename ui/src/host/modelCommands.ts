// The model's host as host commands: each settings file is read, written and copied by commands
// named after it, and the window's close is the window operation.
import type { ModelHost } from "../model/hostPort";

type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

export function modelHostOver(invoke: Invoke, closeWindow: () => Promise<void>): ModelHost {
  return {
    detectShells: () => invoke("detect_shells", {}),
    readSettingsFile: (file) => invoke(`load_${file}`, {}),
    writeSettingsFile: (file, contents) => invoke(`save_${file}`, { contents }),
    backupSettingsFile: (file) => invoke("backup_settings_file", { file }),
    closeWindow,
  };
}

// Writes the layout to "workspace.json" 800 ms after the last change of the tabs or the active tab.
import { modelHost } from "./hostPort";
import { delayedSave } from "./delayedSave";
import { workspaceText } from "./workspaceFile";
import { workspaceBackup, workspaceHydrated, workspaceStore } from "./workspaceStore";

export const WORKSPACE_SAVE_DELAY_MS = 800;

let installed = false;

const workspaceSave = delayedSave(WORKSPACE_SAVE_DELAY_MS, () => {
  // The state of this moment, not that of the change that started the timer.
  const { tabs, activeTabId } = workspaceStore.getState();
  const contents = workspaceText(tabs, activeTabId);
  return workspaceBackup.save(() =>
    modelHost()
      .writeSettingsFile("workspace", contents)
      .catch((error: unknown) => console.warn("[Paneloom] workspace 存檔失敗：", error)),
  );
});

export function installWorkspaceAutosave(): void {
  if (installed) return;
  installed = true;
  workspaceStore.subscribe((state, previous) => {
    if (state.tabs === previous.tabs && state.activeTabId === previous.activeTabId) return;
    // Before `hydrate` has read the stored layout, the placeholder must not be written over it.
    if (!workspaceHydrated()) return;
    workspaceSave.schedule();
  });
}

/** Writes a layout save that is still waiting; resolves once it has been answered. */
export function flushWorkspaceSave(): Promise<void> {
  return workspaceSave.flush();
}

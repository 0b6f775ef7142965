// Writes the layout to "workspace.json" 800 ms after the last change of the tabs or the active tab.
import { invoke } from "../host";
import { workspaceText } from "./workspaceFile";
import { workspaceHydrated, workspaceStore } from "./workspaceStore";

export const WORKSPACE_SAVE_DELAY_MS = 800;

let installed = false;
let saveTimer: ReturnType<typeof setTimeout> | undefined;

function save(): void {
  saveTimer = undefined;
  // The state of this moment, not that of the change that started the timer.
  const { tabs, activeTabId } = workspaceStore.getState();
  invoke("save_workspace", { contents: workspaceText(tabs, activeTabId) }).catch((error: unknown) =>
    console.warn("[Paneloom] workspace 存檔失敗：", error),
  );
}

export function installWorkspaceAutosave(): void {
  if (installed) return;
  installed = true;
  workspaceStore.subscribe((state, previous) => {
    if (state.tabs === previous.tabs && state.activeTabId === previous.activeTabId) return;
    // Before `hydrate` has read the stored layout, the placeholder must not be written over it.
    if (!workspaceHydrated()) return;
    clearTimeout(saveTimer);
    saveTimer = setTimeout(save, WORKSPACE_SAVE_DELAY_MS);
  });
}

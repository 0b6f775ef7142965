// The pane that the keyboard shortcuts act on: the active tab's active pane.
import { workspaceStore } from "../../model/workspaceStore";

/** The active tab's `activeLeafId`; null when no tab has the active tab id. */
export function activePaneId(): string | null {
  const { tabs, activeTabId } = workspaceStore.getState();
  return tabs.find((tab) => tab.id === activeTabId)?.activeLeafId ?? null;
}

// The pane that the keyboard shortcuts act on: the active tab's active pane.
import type { WorkspaceState } from "./workspaceStore";

/** The active tab's `activeLeafId`; null when no tab has the active tab id. */
export function activePaneId({
  tabs,
  activeTabId,
}: Pick<WorkspaceState, "tabs" | "activeTabId">): string | null {
  return tabs.find((tab) => tab.id === activeTabId)?.activeLeafId ?? null;
}

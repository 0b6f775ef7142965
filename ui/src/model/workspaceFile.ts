// The text of "workspace.json": writing the layout and checking it when it is read back.
import { readFileJson, toFileText } from "./jsonText";
import {
  cloneTree,
  findLeaf,
  leavesInOrder,
  parseNode,
  type Checked,
  type PaneNode,
} from "./paneTree";
import { withUniqueIds } from "./uniqueIds";

export interface WorkspaceTab {
  id: string;
  title: string;
  tree: PaneNode;
  activeLeafId: string;
}

export interface WorkspaceDocument {
  schemaVersion: 1;
  activeTabId: string;
  tabs: { id: string; title: string; activeLeafId: string; tree: PaneNode }[];
}

export interface RestoredWorkspace {
  tabs: WorkspaceTab[];
  activeTabId: string;
}

export function serializeWorkspace(
  tabs: readonly WorkspaceTab[],
  activeTabId: string,
): WorkspaceDocument {
  return {
    schemaVersion: 1,
    activeTabId,
    tabs: tabs.map((tab) => ({
      id: tab.id,
      title: tab.title,
      activeLeafId: tab.activeLeafId,
      tree: cloneTree(tab.tree),
    })),
  };
}

export function workspaceText(tabs: readonly WorkspaceTab[], activeTabId: string): string {
  return toFileText(serializeWorkspace(tabs, activeTabId));
}

/**
 * Checks a stored workspace. Null means "not ours to restore" (not an object, another schema
 * version, no tabs); a failure carries the first error met, and one bad tab rejects the file.
 * Repeated tab or node ids are replaced, so that every restored layout can be drawn.
 */
export function parseWorkspace(text: string): Checked<RestoredWorkspace | null> {
  const json = readFileJson(text);
  if (!json.ok) return json;
  const value = json.value;
  if (typeof value !== "object" || value === null) return { ok: true, value: null };
  const doc = value as Record<string, unknown>;
  if (doc.schemaVersion !== 1 || !Array.isArray(doc.tabs) || doc.tabs.length === 0) {
    return { ok: true, value: null };
  }
  const tabs: WorkspaceTab[] = [];
  for (const stored of doc.tabs as unknown[]) {
    if (typeof stored !== "object" || stored === null) return { ok: false, error: "invalid tab" };
    const { id, title, tree: storedTree, activeLeafId } = stored as Record<string, unknown>;
    if (typeof id !== "string" || typeof title !== "string") {
      return { ok: false, error: "invalid tab" };
    }
    const tree = parseNode(storedTree);
    if (!tree.ok) return tree;
    const active =
      typeof activeLeafId === "string" && findLeaf(tree.value, activeLeafId)
        ? activeLeafId
        : leavesInOrder(tree.value)[0].id;
    tabs.push({ id, title, tree: tree.value, activeLeafId: active });
  }
  const unique = withUniqueIds(tabs);
  const activeTabId =
    typeof doc.activeTabId === "string" && unique.some((tab) => tab.id === doc.activeTabId)
      ? doc.activeTabId
      : unique[0].id;
  return { ok: true, value: { tabs: unique, activeTabId } };
}

/** The layout written when the last tab closed: nothing to restore, and nothing worth keeping. */
export function isTablessWorkspace(text: string): boolean {
  const json = readFileJson(text);
  if (!json.ok || typeof json.value !== "object" || json.value === null) return false;
  const doc = json.value as Record<string, unknown>;
  return doc.schemaVersion === 1 && Array.isArray(doc.tabs) && doc.tabs.length === 0;
}

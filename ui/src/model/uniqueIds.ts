// A hand-edited layout may name two tabs, or two nodes, alike; the views key tabs, panels and terminal
// sessions by these ids and cannot draw such a layout. The first holder of an id keeps it, every later
// one gets a new id, and a tab's active pane follows its own pane when that one was renamed.
import { randomUuid } from "./ids";
import { findLeaf, leavesInOrder, type PaneNode } from "./paneTree";

export interface IdentifiedTab {
  id: string;
  tree: PaneNode;
  activeLeafId: string;
}

/** The id, or a fresh one when it is taken; the loop only guards against a random id met twice. */
function claim(id: string, taken: Set<string>): string {
  let unique = id;
  while (taken.has(unique)) unique = randomUuid();
  taken.add(unique);
  return unique;
}

/** The tree with every id that is taken (by an earlier node, in this tree or another) replaced. */
function withFreeNodeIds(
  node: PaneNode,
  taken: Set<string>,
  renamed: Map<string, string>,
): PaneNode {
  const id = claim(node.id, taken);
  if (id !== node.id && !renamed.has(node.id)) renamed.set(node.id, id);
  if (node.kind === "leaf") return id === node.id ? node : { ...node, id };
  const first = withFreeNodeIds(node.children[0], taken, renamed);
  const second = withFreeNodeIds(node.children[1], taken, renamed);
  if (id === node.id && first === node.children[0] && second === node.children[1]) return node;
  return { ...node, id, children: [first, second] };
}

/** The tabs with every tab id and every node id (panes and splits together) named once. */
export function withUniqueIds<T extends IdentifiedTab>(tabs: readonly T[]): T[] {
  const tabIds = new Set<string>();
  const nodeIds = new Set<string>();
  return tabs.map((tab) => {
    const renamed = new Map<string, string>();
    const id = claim(tab.id, tabIds);
    const tree = withFreeNodeIds(tab.tree, nodeIds, renamed);
    if (id === tab.id && tree === tab.tree) return tab;
    const active = findLeaf(tree, tab.activeLeafId)
      ? tab.activeLeafId
      : (renamed.get(tab.activeLeafId) ?? leavesInOrder(tree)[0].id);
    return { ...tab, id, tree, activeLeafId: active };
  });
}

// Small pane trees with readable ids for tests, and a compact text form to compare shapes with.
import type { PaneLeaf, PaneNode, PaneSplit } from "../model/paneTree";

export function leaf(id: string, extra: Partial<PaneLeaf> = {}): PaneLeaf {
  return { kind: "leaf", id, profileId: "pwsh", title: id, ...extra };
}

function split(
  direction: "row" | "column",
  first: PaneNode,
  second: PaneNode,
  sizes: [number, number],
  id: string,
): PaneSplit {
  return { kind: "split", id, direction, sizes, children: [first, second] };
}

export function row(
  first: PaneNode,
  second: PaneNode,
  sizes: [number, number] = [50, 50],
  id = "row-" + first.id + "-" + second.id,
): PaneSplit {
  return split("row", first, second, sizes, id);
}

export function column(
  first: PaneNode,
  second: PaneNode,
  sizes: [number, number] = [50, 50],
  id = "col-" + first.id + "-" + second.id,
): PaneSplit {
  return split("column", first, second, sizes, id);
}

/** "row[P,column[Q,R]]": the shape of a tree by leaf ids, split ids left out. */
export function shape(tree: PaneNode | null): string {
  if (tree === null) return "none";
  if (tree.kind === "leaf") return tree.id;
  return `${tree.direction}[${shape(tree.children[0])},${shape(tree.children[1])}]`;
}

// A tab's panes as an immutable binary tree. Every changing operation returns a new tree and keeps
// unchanged subtrees as the same objects, so callers (autosave, pane views) can compare by identity.
import { deepCopy } from "./deepCopy";
import { randomUuid } from "./ids";

export type EnvMutation = { op: "set"; key: string; value: string } | { op: "unset"; key: string };

export interface PaneLeaf {
  kind: "leaf";
  id: string;
  profileId: string;
  title: string;
  cwd?: string;
  startupCommand?: string;
  clearAfterStartup?: boolean;
  env?: EnvMutation[];
}

export type SplitDirection = "row" | "column";

export interface PaneSplit {
  kind: "split";
  id: string;
  direction: SplitDirection;
  sizes: [number, number];
  children: [PaneNode, PaneNode];
}

export type PaneNode = PaneLeaf | PaneSplit;

/** The members of a leaf that `patchLeaf` may lay over it. */
export type LeafFields = Partial<Omit<PaneLeaf, "kind" | "id">>;

export type Edge = "left" | "right" | "top" | "bottom";
export type Direction = "left" | "right" | "up" | "down";

/** A leaf's rectangle in percent of the tab's pane area. */
export interface LeafRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The outcome of checking stored data: a clean value or the first error met. */
export type Checked<T> = { ok: true; value: T } | { ok: false; error: string };

export function newLeaf(profileId: string, title: string): PaneLeaf {
  return { kind: "leaf", id: randomUuid(), profileId, title };
}

export function splitAtEdge(
  tree: PaneNode,
  targetId: string,
  edge: Edge,
  node: PaneNode,
): PaneNode {
  const direction: SplitDirection = edge === "left" || edge === "right" ? "row" : "column";
  const insertFirst = edge === "left" || edge === "top";
  const walk = (current: PaneNode): PaneNode => {
    if (current.id === targetId) {
      return {
        kind: "split",
        id: randomUuid(),
        direction,
        sizes: [50, 50],
        children: insertFirst ? [node, current] : [current, node],
      };
    }
    if (current.kind === "leaf") return current;
    // Every other split is rebuilt, even when nothing under it changed.
    return {
      kind: "split",
      id: current.id,
      direction: current.direction,
      sizes: current.sizes,
      children: [walk(current.children[0]), walk(current.children[1])],
    };
  };
  return walk(tree);
}

/** Rebuilds a split around new children, or returns it unchanged when both children are the same. */
function withChildren(split: PaneSplit, first: PaneNode, second: PaneNode): PaneSplit {
  if (first === split.children[0] && second === split.children[1]) return split;
  return { ...split, children: [first, second] };
}

export function removeLeaf(tree: PaneNode, leafId: string): PaneNode | null {
  if (tree.kind === "leaf") return tree.id === leafId ? null : tree;
  const [a, b] = tree.children;
  const first = removeLeaf(a, leafId);
  if (first === null) return b;
  const second = removeLeaf(b, leafId);
  if (second === null) return a;
  return withChildren(tree, first, second);
}

export function setSplitSizes(tree: PaneNode, splitId: string, sizes: [number, number]): PaneNode {
  if (tree.kind === "leaf") return tree;
  if (tree.id === splitId) return { ...tree, sizes };
  return withChildren(
    tree,
    setSplitSizes(tree.children[0], splitId, sizes),
    setSplitSizes(tree.children[1], splitId, sizes),
  );
}

export function patchLeaf(tree: PaneNode, leafId: string, fields: LeafFields): PaneNode {
  if (tree.kind === "leaf") return tree.id === leafId ? { ...tree, ...fields } : tree;
  return withChildren(
    tree,
    patchLeaf(tree.children[0], leafId, fields),
    patchLeaf(tree.children[1], leafId, fields),
  );
}

export function findLeaf(tree: PaneNode, leafId: string): PaneLeaf | null {
  if (tree.kind === "leaf") return tree.id === leafId ? tree : null;
  return findLeaf(tree.children[0], leafId) ?? findLeaf(tree.children[1], leafId);
}

export function leavesInOrder(tree: PaneNode): PaneLeaf[] {
  const out: PaneLeaf[] = [];
  const walk = (node: PaneNode): void => {
    if (node.kind === "leaf") out.push(node);
    else {
      walk(node.children[0]);
      walk(node.children[1]);
    }
  };
  walk(tree);
  return out;
}

export function leafRects(tree: PaneNode): Map<string, LeafRect> {
  const rects = new Map<string, LeafRect>();
  const walk = (node: PaneNode, r: LeafRect): void => {
    if (node.kind === "leaf") {
      rects.set(node.id, r);
      return;
    }
    const f = node.sizes[0] / (node.sizes[0] + node.sizes[1]);
    if (node.direction === "row") {
      walk(node.children[0], { x: r.x, y: r.y, w: r.w * f, h: r.h });
      walk(node.children[1], { x: r.x + r.w * f, y: r.y, w: r.w - r.w * f, h: r.h });
    } else {
      walk(node.children[0], { x: r.x, y: r.y, w: r.w, h: r.h * f });
      walk(node.children[1], { x: r.x, y: r.y + r.h * f, w: r.w, h: r.h - r.h * f });
    }
  };
  walk(tree, { x: 0, y: 0, w: 100, h: 100 });
  return rects;
}

export function neighborLeaf(tree: PaneNode, fromId: string, direction: Direction): string | null {
  const rects = leafRects(tree);
  const from = rects.get(fromId);
  if (!from) return null;
  const cx = from.x + from.w / 2;
  const cy = from.y + from.h / 2;
  const horizontal = direction === "left" || direction === "right";
  let best: string | null = null;
  let bestDistance = Infinity;
  for (const [id, r] of rects) {
    if (id === fromId) continue;
    const lx = r.x + r.w / 2;
    const ly = r.y + r.h / 2;
    const beyond =
      direction === "left"
        ? lx < cx - 1
        : direction === "right"
          ? lx > cx + 1
          : direction === "up"
            ? ly < cy - 1
            : ly > cy + 1;
    const overlap = horizontal
      ? Math.min(from.y + from.h, r.y + r.h) - Math.max(from.y, r.y)
      : Math.min(from.x + from.w, r.x + r.w) - Math.max(from.x, r.x);
    if (!beyond || !(overlap > 0)) continue;
    const distance = Math.sqrt((lx - cx) ** 2 + (ly - cy) ** 2);
    if (distance < bestDistance) {
      best = id;
      bestDistance = distance;
    }
  }
  return best;
}

export function cloneTree(tree: PaneNode): PaneNode {
  return deepCopy(tree);
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

export function isEnvMutation(value: unknown): value is EnvMutation {
  if (!isObject(value)) return false;
  if (value.op === "set") return typeof value.key === "string" && typeof value.value === "string";
  if (value.op === "unset") return typeof value.key === "string";
  return false;
}

function fail(error: string): { ok: false; error: string } {
  return { ok: false, error };
}

function parseLeaf(value: Record<string, unknown>): Checked<PaneNode> {
  // Older workspace files stored the profile id under `shellId`.
  const profileId = typeof value.profileId === "string" ? value.profileId : value.shellId;
  const { id, title } = value;
  if (typeof id !== "string" || typeof profileId !== "string" || typeof title !== "string") {
    return fail("leaf node needs string id / profileId / title");
  }
  const leaf: PaneLeaf = { kind: "leaf", id, profileId, title };
  if (typeof value.cwd === "string") leaf.cwd = value.cwd;
  if (typeof value.startupCommand === "string") leaf.startupCommand = value.startupCommand;
  if (typeof value.clearAfterStartup === "boolean")
    leaf.clearAfterStartup = value.clearAfterStartup;
  if (Array.isArray(value.env)) leaf.env = value.env.filter(isEnvMutation);
  return { ok: true, value: leaf };
}

function parseSplit(value: Record<string, unknown>): Checked<PaneNode> {
  const { id, direction, children, sizes } = value;
  if (typeof id !== "string") return fail("split node needs a string id");
  if (direction !== "row" && direction !== "column") {
    return fail("split direction must be 'row' or 'column'");
  }
  if (!Array.isArray(children) || children.length !== 2) {
    return fail("split node needs exactly 2 children");
  }
  if (
    !Array.isArray(sizes) ||
    sizes.length !== 2 ||
    typeof sizes[0] !== "number" ||
    typeof sizes[1] !== "number"
  ) {
    return fail("split node needs [number, number] sizes");
  }
  const first = parseNode(children[0]);
  if (!first.ok) return first;
  const second = parseNode(children[1]);
  if (!second.ok) return second;
  return {
    ok: true,
    value: {
      kind: "split",
      id,
      direction,
      sizes: [sizes[0], sizes[1]],
      children: [first.value, second.value],
    },
  };
}

/** Checks one stored node and builds a clean copy of it, or gives the first error met. */
export function parseNode(value: unknown): Checked<PaneNode> {
  if (!isObject(value)) return fail("pane node must be an object");
  const kind = (value as { kind?: unknown }).kind;
  if (kind === "leaf") return parseLeaf(value);
  if (kind === "split") return parseSplit(value);
  return fail(`unknown pane node kind: ${String(kind)}`);
}

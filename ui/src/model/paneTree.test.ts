import { column, leaf, row, shape } from "../test/trees";
import {
  cloneTree,
  findLeaf,
  isEnvMutation,
  leafRects,
  leavesInOrder,
  neighborLeaf,
  newLeaf,
  parseNode,
  patchLeaf,
  removeLeaf,
  setSplitSizes,
  splitAtEdge,
  type Direction,
  type Edge,
  type PaneNode,
  type PaneSplit,
} from "./paneTree";

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** row[P, column[Q, R]], all sizes [50, 50]. */
function sample() {
  const P = leaf("P");
  const Q = leaf("Q");
  const R = leaf("R");
  const inner = column(Q, R, [50, 50], "inner");
  const outer = row(P, inner, [30, 70], "outer");
  return { P, Q, R, inner, outer };
}

describe("newLeaf", () => {
  test("new_leaf_has_a_fresh_uuid_and_no_optional_members", () => {
    const a = newLeaf("cmd", "Command Prompt");
    const b = newLeaf("cmd", "Command Prompt");
    expect(a.id).toMatch(UUID_V4);
    expect(b.id).not.toBe(a.id);
    expect(Object.keys(a)).toEqual(["kind", "id", "profileId", "title"]);
    expect(a).toMatchObject({ kind: "leaf", profileId: "cmd", title: "Command Prompt" });
  });
});

describe("splitAtEdge", () => {
  test.each<[Edge, string, "row" | "column"]>([
    ["left", "row[N,P]", "row"],
    ["right", "row[P,N]", "row"],
    ["top", "column[N,P]", "column"],
    ["bottom", "column[P,N]", "column"],
  ])("split_single_leaf_at_%s_gives_%s", (edge, expected, direction) => {
    const P = leaf("P");
    const N = leaf("N");
    const tree = splitAtEdge(P, "P", edge, N) as PaneSplit;
    expect(shape(tree)).toBe(expected);
    expect(tree.direction).toBe(direction);
    expect(tree.sizes).toEqual([50, 50]);
    expect(tree.id).toMatch(UUID_V4);
    expect(tree.children).toContain(P);
    expect(tree.children).toContain(N);
  });

  test("split_rebuilds_every_split_and_keeps_every_leaf", () => {
    const { P, Q, R, inner, outer } = sample();
    const N = leaf("N");
    const tree = splitAtEdge(outer, "R", "bottom", N) as PaneSplit;
    expect(shape(tree)).toBe("row[P,column[Q,column[R,N]]]");
    expect(tree).not.toBe(outer);
    expect(tree).toMatchObject({ id: "outer", direction: "row", sizes: [30, 70] });
    const rebuiltInner = tree.children[1] as PaneSplit;
    expect(rebuiltInner).not.toBe(inner);
    expect(rebuiltInner).toMatchObject({ id: "inner", direction: "column", sizes: [50, 50] });
    expect(tree.children[0]).toBe(P);
    expect(rebuiltInner.children[0]).toBe(Q);
    expect((rebuiltInner.children[1] as PaneSplit).children).toEqual([R, N]);
    expect((rebuiltInner.children[1] as PaneSplit).children[0]).toBe(R);
    // The argument is left as it was.
    expect(shape(outer)).toBe("row[P,column[Q,R]]");
  });

  test("split_with_unknown_target_gives_a_rebuilt_copy_with_the_same_content", () => {
    const { outer } = sample();
    const tree = splitAtEdge(outer, "nope", "left", leaf("N"));
    expect(tree).not.toBe(outer);
    expect(tree).toEqual(outer);
  });
});

describe("removeLeaf", () => {
  test("removing_a_nested_leaf_lets_its_sibling_take_the_split_place", () => {
    const { P, R, outer } = sample();
    const tree = removeLeaf(outer, "Q") as PaneSplit;
    expect(shape(tree)).toBe("row[P,R]");
    expect(tree).toMatchObject({ id: "outer", sizes: [30, 70] });
    expect(tree.children[0]).toBe(P);
    expect(tree.children[1]).toBe(R);
  });

  test("removing_a_leaf_whose_sibling_is_a_split_gives_that_split_itself", () => {
    const { inner, outer } = sample();
    expect(removeLeaf(outer, "P")).toBe(inner);
  });

  test("removing_the_only_leaf_gives_none_and_an_unknown_id_the_same_tree", () => {
    const { P, outer } = sample();
    expect(removeLeaf(P, "P")).toBeNull();
    expect(removeLeaf(outer, "nope")).toBe(outer);
    expect(removeLeaf(outer, "inner")).toBe(outer);
  });

  test("an_unchanged_branch_keeps_its_identity", () => {
    const A = leaf("A");
    const B = leaf("B");
    const left = row(A, B, [50, 50], "left");
    const { outer } = sample();
    const tree = column(left, outer, [50, 50], "top") as PaneSplit;
    const result = removeLeaf(tree, "R") as PaneSplit;
    expect(result.children[0]).toBe(left);
    expect(shape(result)).toBe("column[row[A,B],row[P,Q]]");
  });
});

describe("setSplitSizes", () => {
  test("sets_the_named_split_and_shares_the_untouched_branch", () => {
    const { P, outer } = sample();
    const tree = setSplitSizes(outer, "inner", [20, 80]) as PaneSplit;
    expect((tree.children[1] as PaneSplit).sizes).toEqual([20, 80]);
    expect(tree.children[0]).toBe(P);
    expect(tree.id).toBe("outer");
    expect((outer.children[1] as PaneSplit).sizes).toEqual([50, 50]);
  });

  test("stores_any_sizes_unchecked", () => {
    const { outer } = sample();
    expect((setSplitSizes(outer, "outer", [-5, 0]) as PaneSplit).sizes).toEqual([-5, 0]);
  });

  test.each(["nope", "Q"])("an_id_that_names_no_split_gives_the_same_tree_%s", (id) => {
    const { outer } = sample();
    expect(setSplitSizes(outer, id, [1, 2])).toBe(outer);
  });
});

describe("patchLeaf", () => {
  test("given_members_replace_in_place_and_new_ones_follow_in_given_order", () => {
    const P = leaf("P", { cwd: "/a" });
    const tree = row(P, leaf("Q"), [50, 50], "s");
    const patched = patchLeaf(tree, "P", { env: [], title: "renamed", startupCommand: "ls" });
    const result = (patched as PaneSplit).children[0];
    expect(Object.keys(result)).toEqual([
      "kind",
      "id",
      "profileId",
      "title",
      "cwd",
      "env",
      "startupCommand",
    ]);
    expect(result).toMatchObject({ title: "renamed", cwd: "/a", startupCommand: "ls" });
    expect((patched as PaneSplit).children[1]).toBe(tree.children[1]);
    expect(P.title).toBe("P");
  });

  test("only_the_path_to_the_patched_leaf_is_rebuilt", () => {
    const { P, inner, outer } = sample();
    const patched = patchLeaf(outer, "R", { title: "x" }) as PaneSplit;
    expect(patched).not.toBe(outer);
    expect(patched.children[0]).toBe(P);
    expect(patched.children[1]).not.toBe(inner);
    expect((patched.children[1] as PaneSplit).children[0]).toBe(inner.children[0]);
  });

  test.each(["nope", "inner"])("an_id_that_names_no_leaf_gives_the_same_tree_%s", (id) => {
    const { outer } = sample();
    expect(patchLeaf(outer, id, { title: "x" })).toBe(outer);
  });
});

describe("findLeaf and leavesInOrder", () => {
  test("find_matches_leaves_only", () => {
    const { R, outer } = sample();
    expect(findLeaf(outer, "R")).toBe(R);
    expect(findLeaf(outer, "inner")).toBeNull();
    expect(findLeaf(outer, "outer")).toBeNull();
    expect(findLeaf(outer, "nope")).toBeNull();
  });

  test("leaves_come_depth_first_first_child_first", () => {
    const tree = column(row(leaf("A"), leaf("B")), row(leaf("C"), column(leaf("D"), leaf("E"))));
    expect(leavesInOrder(tree).map((l) => l.id)).toEqual(["A", "B", "C", "D", "E"]);
    expect(leavesInOrder(leaf("X")).map((l) => l.id)).toEqual(["X"]);
  });
});

describe("leafRects", () => {
  test("row_1_3_gives_quarter_and_three_quarters", () => {
    const rects = leafRects(row(leaf("A"), leaf("B"), [1, 3]));
    expect(rects.get("A")).toEqual({ x: 0, y: 0, w: 25, h: 100 });
    expect(rects.get("B")).toEqual({ x: 25, y: 0, w: 75, h: 100 });
  });

  test("nested_splits_divide_their_own_rectangle_in_leaf_order", () => {
    const rects = leafRects(row(leaf("P"), column(leaf("Q"), leaf("R"), [40, 60])));
    expect([...rects.keys()]).toEqual(["P", "Q", "R"]);
    expect(rects.get("Q")).toEqual({ x: 50, y: 0, w: 50, h: 40 });
    expect(rects.get("R")).toEqual({ x: 50, y: 40, w: 50, h: 60 });
  });

  test("zero_sizes_give_rectangles_that_are_not_numbers", () => {
    const rects = leafRects(row(leaf("P"), column(leaf("Q"), leaf("R"), [0, 0])));
    expect(rects.get("Q")!.h).toBeNaN();
    expect(rects.get("P")).toEqual({ x: 0, y: 0, w: 50, h: 100 });
  });
});

describe("neighborLeaf", () => {
  const rowTree = row(leaf("P"), column(leaf("Q"), leaf("R")));
  const columnTree = column(leaf("P"), row(leaf("Q"), leaf("R")));
  const grid = column(row(leaf("A"), leaf("B")), row(leaf("C"), leaf("D")));

  test.each<[string, PaneNode, string, Direction, string | null]>([
    ["equal distances go to the first in order", rowTree, "P", "right", "Q"],
    ["touching along an edge is no overlap", rowTree, "P", "down", null],
    ["left from R", rowTree, "R", "left", "P"],
    ["down from Q", rowTree, "Q", "down", "R"],
    ["nothing above Q", rowTree, "Q", "up", null],
    ["down from a wide top pane", columnTree, "P", "down", "Q"],
    ["up from R", columnTree, "R", "up", "P"],
    ["down goes to the pane below, not the diagonal one", grid, "A", "down", "C"],
    ["right then across", grid, "C", "right", "D"],
    ["unknown from id", grid, "Z", "left", null],
  ])("%s", (_, tree, from, direction, expected) => {
    expect(neighborLeaf(tree, from, direction)).toBe(expected);
  });

  test.each<[[number, number], string]>([
    // Inner leaves 1 unit wide: B's centre lies exactly 1 unit right of A's, so it is no candidate.
    [[2, 98], "C"],
    [[4, 96], "B"],
  ])("exactly_one_unit_beyond_is_not_a_candidate_%j", (outerSizes, expected) => {
    const tree = row(row(leaf("A"), leaf("B"), [1, 1]), leaf("C"), outerSizes);
    expect(neighborLeaf(tree, "A", "right")).toBe(expected);
  });

  test("panes_under_a_zero_sized_split_neither_find_nor_are_found", () => {
    const tree = row(leaf("P"), column(leaf("Q"), leaf("R"), [0, 0]));
    expect(neighborLeaf(tree, "P", "right")).toBeNull();
    expect(neighborLeaf(tree, "Q", "left")).toBeNull();
  });
});

describe("cloneTree", () => {
  test("copies_every_node_list_and_env_entry_with_unknown_members", () => {
    const env = [{ op: "set" as const, key: "A", value: "1" }];
    const P = { ...leaf("P", { env }), extra: { deep: [1] } };
    const tree = row(P, leaf("Q"));
    const copy = cloneTree(tree) as PaneSplit;
    expect(copy).toEqual(tree);
    expect(copy).not.toBe(tree);
    expect(copy.children).not.toBe(tree.children);
    expect(copy.sizes).not.toBe(tree.sizes);
    const copiedP = copy.children[0] as typeof P;
    expect(copiedP).not.toBe(P);
    expect(copiedP.env).not.toBe(env);
    expect(copiedP.env![0]).not.toBe(env[0]);
    expect(copiedP.extra.deep).not.toBe(P.extra.deep);
    expect(copiedP.extra).toEqual({ deep: [1] });
  });
});

describe("isEnvMutation", () => {
  test.each<[unknown, boolean]>([
    [{ op: "set", key: "A", value: "1" }, true],
    [{ op: "set", key: "A", value: "", extra: 5 }, true],
    [{ op: "unset", key: "A" }, true],
    [{ op: "unset", key: "A", value: 7 }, true],
    [{ op: "set", key: "A" }, false],
    [{ op: "set", key: 1, value: "1" }, false],
    [{ op: "unset" }, false],
    [{ op: "SET", key: "A", value: "1" }, false],
    [["set", "A", "1"], false],
    [null, false],
    ["set", false],
  ])("%j_is_%s", (value, expected) => {
    expect(isEnvMutation(value)).toBe(expected);
  });
});

describe("parseNode", () => {
  const goodLeaf = { kind: "leaf", id: "L", profileId: "p", title: "t" };
  const goodSplit = (over: Record<string, unknown> = {}) => ({
    kind: "split",
    id: "S",
    direction: "row",
    sizes: [50, 50],
    children: [goodLeaf, { ...goodLeaf, id: "M" }],
    ...over,
  });

  test.each<[string, unknown, string]>([
    ["null", null, "pane node must be an object"],
    ["missing", undefined, "pane node must be an object"],
    ["number", 5, "pane node must be an object"],
    ["text", "leaf", "pane node must be an object"],
    ["boolean", true, "pane node must be an object"],
    ["list", [goodLeaf], "unknown pane node kind: undefined"],
    ["no kind", { id: "x" }, "unknown pane node kind: undefined"],
    ["null kind", { kind: null }, "unknown pane node kind: null"],
    ["kind tabs", { kind: "tabs" }, "unknown pane node kind: tabs"],
    [
      "leaf without title",
      { kind: "leaf", id: "L", profileId: "p" },
      "leaf node needs string id / profileId / title",
    ],
    ["leaf numeric id", { ...goodLeaf, id: 3 }, "leaf node needs string id / profileId / title"],
    [
      "leaf without any profile id",
      { kind: "leaf", id: "L", title: "t" },
      "leaf node needs string id / profileId / title",
    ],
    ["split numeric id", goodSplit({ id: 1 }), "split node needs a string id"],
    [
      "split bad direction",
      goodSplit({ direction: "horizontal" }),
      "split direction must be 'row' or 'column'",
    ],
    ["split one child", goodSplit({ children: [goodLeaf] }), "split node needs exactly 2 children"],
    ["split children object", goodSplit({ children: {} }), "split node needs exactly 2 children"],
    [
      "split text size",
      goodSplit({ sizes: ["50", 50] }),
      "split node needs [number, number] sizes",
    ],
    [
      "split three sizes",
      goodSplit({ sizes: [30, 30, 40] }),
      "split node needs [number, number] sizes",
    ],
    [
      "split missing sizes",
      goodSplit({ sizes: undefined }),
      "split node needs [number, number] sizes",
    ],
    // The split's own checks come before its children's, in the listed order.
    [
      "own checks first",
      goodSplit({ id: 1, children: [null, null] }),
      "split node needs a string id",
    ],
    [
      "children before sizes",
      goodSplit({ children: [], sizes: "x" }),
      "split node needs exactly 2 children",
    ],
    [
      "sizes before children's contents",
      goodSplit({ sizes: [1], children: [null, null] }),
      "split node needs [number, number] sizes",
    ],
    [
      "first child before second",
      goodSplit({ children: [{ kind: "a" }, { kind: "b" }] }),
      "unknown pane node kind: a",
    ],
    [
      "deep failure",
      goodSplit({ children: [goodLeaf, goodSplit({ direction: "up" })] }),
      "split direction must be 'row' or 'column'",
    ],
  ])("fails_for_%s", (_, value, error) => {
    expect(parseNode(value)).toEqual({ ok: false, error });
  });

  test.each<[string, Record<string, unknown>, string]>([
    ["shellId alone", { shellId: "cmd" }, "cmd"],
    ["profileId not a text", { profileId: 5, shellId: "cmd" }, "cmd"],
    ["profileId wins", { profileId: "p", shellId: "cmd" }, "p"],
  ])("reads_the_profile_id_from_%s", (_, members, expected) => {
    const result = parseNode({ kind: "leaf", id: "L", title: "t", ...members });
    expect(result).toEqual({
      ok: true,
      value: { kind: "leaf", id: "L", profileId: expected, title: "t" },
    });
  });

  test("keeps_optional_members_of_the_right_type_in_fixed_order_and_drops_the_rest", () => {
    const stored = {
      env: [
        { op: "set", key: "A", value: "1", note: "kept whole" },
        { op: "set", key: "B" },
        { op: "unset", key: "C" },
      ],
      clearAfterStartup: true,
      title: "t",
      startupCommand: "",
      extra: 1,
      cwd: "/w",
      profileId: "p",
      id: "L",
      kind: "leaf",
      shellId: "old",
    };
    const result = parseNode(stored);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(Object.keys(result.value)).toEqual([
      "kind",
      "id",
      "profileId",
      "title",
      "cwd",
      "startupCommand",
      "clearAfterStartup",
      "env",
    ]);
    expect((result.value as { env: unknown[] }).env).toEqual([stored.env[0], stored.env[2]]);
  });

  test.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["text clearAfterStartup is left out", { clearAfterStartup: "yes" }, {}],
    ["numeric cwd is left out", { cwd: 3 }, {}],
    ["env of no valid entries stays an empty list", { env: [{ op: "x" }] }, { env: [] }],
    ["env that is no list is left out", { env: { op: "set" } }, {}],
  ])("accepts_a_leaf_whose_%s", (_, members, expected) => {
    const result = parseNode({ ...goodLeaf, ...members });
    expect(result).toEqual({ ok: true, value: { ...goodLeaf, ...expected } });
  });

  test("builds_a_clean_split_with_new_lists_and_accepts_odd_sizes_and_ids", () => {
    const stored = goodSplit({ sizes: [0, 0], extra: true, children: [goodLeaf, goodLeaf] });
    const result = parseNode(stored);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    const split = result.value as PaneSplit;
    expect(Object.keys(split)).toEqual(["kind", "id", "direction", "sizes", "children"]);
    expect(split.sizes).toEqual([0, 0]);
    expect(split.sizes).not.toBe(stored.sizes);
    expect(split.children[0]).not.toBe(goodLeaf);
    // Duplicate ids are not checked.
    expect(shape(split)).toBe("row[L,L]");
  });
});

/// <reference types="vite/client" />
import { column, leaf, row } from "../test/trees";
import type { PaneNode } from "./paneTree";
import stored from "./__fixtures__/workspace.stored.json?raw";
import normalised from "./__fixtures__/workspace.normalised.json?raw";
import {
  parseWorkspace,
  serializeWorkspace,
  workspaceText,
  type WorkspaceTab,
} from "./workspaceFile";

function restored(text: string) {
  const result = parseWorkspace(text);
  if (!result.ok || result.value === null)
    throw new Error(`not restored: ${JSON.stringify(result)}`);
  return result.value;
}

const doc = (over: Record<string, unknown>) =>
  JSON.stringify({
    schemaVersion: 1,
    activeTabId: "t1",
    tabs: [{ id: "t1", title: "one", activeLeafId: "L", tree: leaf("L") }],
    ...over,
  });

describe("parseWorkspace", () => {
  test("a_stored_file_is_written_back_in_normalised_form", () => {
    const { tabs, activeTabId } = restored(stored);
    expect(workspaceText(tabs, activeTabId)).toBe(normalised);
  });

  test("the_normalised_form_reads_back_to_itself", () => {
    const { tabs, activeTabId } = restored(normalised);
    expect(workspaceText(tabs, activeTabId)).toBe(normalised);
  });

  test("a_leading_byte_order_mark_is_read_past", () => {
    const { tabs, activeTabId } = restored("\uFEFF" + stored);
    expect(workspaceText(tabs, activeTabId)).toBe(normalised);
  });

  test.each<[string, string]>([
    ["null", "null"],
    ["a number", "5"],
    ["a text", '"workspace"'],
    ["a boolean", "true"],
    ["a list", "[]"],
    ["schema version 2", doc({ schemaVersion: 2 })],
    ["schema version as text", doc({ schemaVersion: "1" })],
    ["no schema version", doc({ schemaVersion: undefined })],
    ["empty tabs", doc({ tabs: [] })],
    ["tabs that are no list", doc({ tabs: { t1: {} } })],
  ])("gives_none_for_%s", (_, text) => {
    expect(parseWorkspace(text)).toEqual({ ok: true, value: null });
  });

  test.each<[string, string, string | RegExp]>([
    ["a tab without title", doc({ tabs: [{ id: "t1", tree: leaf("L") }] }), "invalid tab"],
    [
      "a tab with a numeric id",
      doc({ tabs: [{ id: 1, title: "x", tree: leaf("L") }] }),
      "invalid tab",
    ],
    ["a null tab", doc({ tabs: [null] }), "invalid tab"],
    [
      "a tab without tree",
      doc({ tabs: [{ id: "t1", title: "x" }] }),
      "pane node must be an object",
    ],
    [
      "a bad second tab",
      doc({
        tabs: [
          { id: "t1", title: "one", tree: leaf("L") },
          { id: "t2", title: "two", tree: { kind: "split", id: "s", direction: "row" } },
        ],
      }),
      "split node needs exactly 2 children",
    ],
    ["invalid JSON", '{"schemaVersion": 1,', /JSON/],
  ])("fails_for_%s", (_, text, error) => {
    const result = parseWorkspace(text);
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error).toMatch(error);
  });

  test.each<[string, unknown, string]>([
    ["names a tab", "t2", "t2"],
    ["names no tab", "gone", "t1"],
    ["is no text", 2, "t1"],
    ["is missing", undefined, "t1"],
  ])("the_active_tab_when_the_stored_id_%s", (_, activeTabId, expected) => {
    const tabs = [
      { id: "t1", title: "one", tree: leaf("L") },
      { id: "t2", title: "two", tree: leaf("M") },
    ];
    expect(restored(doc({ tabs, activeTabId })).activeTabId).toBe(expected);
  });

  test.each<[string, unknown, string]>([
    ["names a pane", "Q", "Q"],
    ["names the split", "s", "P"],
    ["names no pane", "gone", "P"],
    ["is no text", null, "P"],
  ])("the_active_pane_when_the_stored_id_%s", (_, activeLeafId, expected) => {
    const tabs = [
      { id: "t1", title: "one", activeLeafId, tree: row(leaf("P"), leaf("Q"), [50, 50], "s") },
    ];
    expect(restored(doc({ tabs })).tabs[0].activeLeafId).toBe(expected);
  });
});

/** Each tab as "tab: node ids in order | active pane", ids not in `stored` written new1, new2… */
function idLayout(tabs: readonly WorkspaceTab[], stored: ReadonlySet<string>): string[] {
  const fresh = new Map<string, string>();
  const name = (id: string) =>
    stored.has(id) ? id : (fresh.get(id) ?? fresh.set(id, `new${fresh.size + 1}`).get(id)!);
  const nodes = (node: PaneNode): string[] =>
    node.kind === "leaf" ? [name(node.id)] : [name(node.id), ...node.children.flatMap(nodes)];
  return tabs.map(
    (tab) => `${name(tab.id)}: ${nodes(tab.tree).join(" ")} | ${name(tab.activeLeafId)}`,
  );
}

describe("parseWorkspace with repeated ids", () => {
  const tab = (id: string, tree: PaneNode, activeLeafId = "P") => ({
    id,
    title: id,
    activeLeafId,
    tree,
  });
  test.each<[string, ReturnType<typeof tab>[], string[]]>([
    [
      "both panes of a split",
      [tab("t1", row(leaf("P"), leaf("P"), [50, 50], "S"))],
      ["t1: S P new1 | P"],
    ],
    [
      "a split and a pane inside it",
      [tab("t1", column(leaf("S"), leaf("Q"), [50, 50], "S"), "S")],
      ["t1: S new1 Q | new1"],
    ],
    [
      "a pane in two tabs, active in the second",
      [tab("t1", leaf("P")), tab("t2", row(leaf("Q"), leaf("P"), [50, 50], "S"))],
      ["t1: P | P", "t2: S Q new1 | new1"],
    ],
    [
      "a split in two tabs",
      [
        tab("t1", row(leaf("P"), leaf("Q"), [50, 50], "S")),
        tab("t2", row(leaf("R"), leaf("U"), [50, 50], "S"), "R"),
      ],
      ["t1: S P Q | P", "t2: new1 R U | R"],
    ],
    ["two tabs", [tab("t1", leaf("P")), tab("t1", leaf("Q"), "Q")], ["t1: P | P", "new1: Q | Q"]],
    [
      "one id three times",
      [tab("t1", row(leaf("P"), column(leaf("P"), leaf("P"), [50, 50], "C"), [50, 50], "S"))],
      ["t1: S P C new1 new2 | P"],
    ],
  ])("%s_get_ids_of_their_own_and_the_first_keeps_its_id", (_, tabs, expected) => {
    const stored = new Set(JSON.stringify(tabs).match(/(?<="(id|activeLeafId)":")[^"]*/g));
    const { tabs: drawn, activeTabId } = restored(doc({ tabs, activeTabId: "t1" }));
    expect(idLayout(drawn, stored)).toEqual(expected);
    expect(activeTabId).toBe("t1");
    // Nothing but the ids changes.
    const withoutIds = (text: string) =>
      text.replace(/"(id|activeLeafId|activeTabId)": "[^"]*"/g, '"…"');
    expect(withoutIds(workspaceText(drawn, activeTabId))).toBe(
      withoutIds(JSON.stringify({ schemaVersion: 1, activeTabId, tabs }, null, 2)),
    );
  });

  test("a_layout_that_names_every_id_once_is_kept_as_read", () => {
    const tabs = [tab("t1", row(leaf("P"), leaf("Q"), [50, 50], "S")), tab("t2", leaf("R"), "R")];
    const parsed = restored(doc({ tabs }));
    expect(idLayout(parsed.tabs, new Set(["t1", "t2", "S", "P", "Q", "R"]))).toEqual([
      "t1: S P Q | P",
      "t2: R | R",
    ]);
  });
});

describe("serializeWorkspace", () => {
  test("copies_the_trees_and_leaves_out_members_without_value", () => {
    const tree = leaf("L", { cwd: undefined, startupCommand: "ls" });
    const tabs: WorkspaceTab[] = [{ id: "t", title: "T", tree, activeLeafId: "L" }];
    const written = serializeWorkspace(tabs, "t");
    expect(written.tabs[0].tree).toEqual(tree);
    expect(written.tabs[0].tree).not.toBe(tree);
    expect(Object.keys(written.tabs[0])).toEqual(["id", "title", "activeLeafId", "tree"]);
    expect(workspaceText(tabs, "")).toBe(
      [
        "{",
        '  "schemaVersion": 1,',
        '  "activeTabId": "",',
        '  "tabs": [',
        "    {",
        '      "id": "t",',
        '      "title": "T",',
        '      "activeLeafId": "L",',
        '      "tree": {',
        '        "kind": "leaf",',
        '        "id": "L",',
        '        "profileId": "pwsh",',
        '        "title": "L",',
        '        "startupCommand": "ls"',
        "      }",
        "    }",
        "  ]",
        "}",
      ].join("\n"),
    );
  });
});

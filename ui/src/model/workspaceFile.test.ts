/// <reference types="vite/client" />
import { leaf, row } from "../test/trees";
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

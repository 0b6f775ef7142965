import { cleanup, fireEvent, render } from "@testing-library/react";
import { localeStore } from "../model/i18n/localeStore";
import type { EnvMutation } from "../model/paneTree";
import { EnvEditor } from "./EnvEditor";

function setup(value: EnvMutation[]) {
  const onChange = vi.fn<(entries: EnvMutation[]) => void>();
  const view = render(<EnvEditor value={value} onChange={onChange} />);
  const rows = () => [...view.container.querySelectorAll(".pane-env-row")];
  const fields = (row: number) => rows()[row].querySelectorAll("input");
  return {
    view,
    onChange,
    rows,
    lastReport: () => onChange.mock.calls.at(-1)?.[0],
    shown: () =>
      rows().map((row) => [...row.querySelectorAll("input")].map((input) => input.value)),
    typeKey: (row: number, text: string) =>
      fireEvent.change(fields(row)[0], { target: { value: text } }),
    typeValue: (row: number, text: string) =>
      fireEvent.change(fields(row)[1], { target: { value: text } }),
    remove: (row: number) => fireEvent.click(rows()[row].querySelector(".pane-env-del")!),
    add: () => fireEvent.click(view.container.querySelector(".pane-env-add")!),
  };
}

beforeEach(() => localeStore.setState({ locale: "en" }));
afterEach(cleanup);

it("shows_every_entry_in_order_and_an_unset_one_without_a_value_field", () => {
  const editor = setup([
    { op: "set", key: "A", value: "1" },
    { op: "unset", key: "B" },
    { op: "set", key: "C", value: "x y" },
  ]);
  expect(editor.shown()).toEqual([["A", "1"], ["B"], ["C", "x y"]]);
  const firstRow = editor.rows()[0];
  expect(firstRow.querySelectorAll("input")[0].placeholder).toBe("KEY");
  expect(firstRow.querySelectorAll("input")[1].placeholder).toBe("value (supports ${VAR})");
  expect(firstRow.querySelector(".pane-env-del")?.getAttribute("title")).toBe("Remove");
  const unsetRow = editor.rows()[1];
  expect(unsetRow.querySelector(".pane-env-unset")?.textContent).toBe(
    "unset (removed from the environment)",
  );
  expect(unsetRow.querySelector(".pane-env-del")?.getAttribute("title")).toBe("Remove");
});

it("stores_keys_trimmed_and_values_exactly_as_typed", () => {
  const editor = setup([]);
  editor.add();
  editor.typeKey(0, "  PATH  ");
  editor.typeValue(0, " ${PATH}:/opt/bin ");
  expect(editor.lastReport()).toEqual([{ op: "set", key: "PATH", value: " ${PATH}:/opt/bin " }]);
});

it("a_row_with_a_blank_key_stays_on_screen_but_is_not_stored", () => {
  const editor = setup([{ op: "set", key: "A", value: "1" }]);
  editor.add();
  editor.typeKey(1, "   ");
  editor.typeValue(1, "kept on screen");
  expect(editor.shown()).toEqual([
    ["A", "1"],
    ["   ", "kept on screen"],
  ]);
  expect(editor.lastReport()).toEqual([{ op: "set", key: "A", value: "1" }]);
});

it("two_rows_with_one_key_are_both_stored_in_row_order", () => {
  const editor = setup([
    { op: "set", key: "K", value: "first" },
    { op: "set", key: "K", value: "second" },
  ]);
  editor.typeValue(1, "second!");
  expect(editor.lastReport()).toEqual([
    { op: "set", key: "K", value: "first" },
    { op: "set", key: "K", value: "second!" },
  ]);
});

describe("unset_entries_are_kept_in_order_through_every_edit", () => {
  const stored: EnvMutation[] = [
    { op: "unset", key: "HISTFILE" },
    { op: "set", key: "A", value: "1" },
    { op: "unset", key: "LS_COLORS" },
  ];
  type Editor = ReturnType<typeof setup>;
  it.each<[string, (editor: Editor) => void, EnvMutation[]]>([
    ["adding an empty row", (e) => e.add(), stored],
    [
      "typing a value",
      (e) => e.typeValue(1, "2"),
      [stored[0], { op: "set", key: "A", value: "2" }, stored[2]],
    ],
    ["removing a set row", (e) => e.remove(1), [stored[0], stored[2]]],
    [
      "adding and filling a row",
      (e) => {
        e.add();
        e.typeKey(3, "B");
      },
      [...stored, { op: "set", key: "B", value: "" }],
    ],
    ["removing an unset row", (e) => e.remove(0), [stored[1], stored[2]]],
    [
      "editing an unset key",
      (e) => e.typeKey(2, " LS_COLOURS "),
      [stored[0], stored[1], { op: "unset", key: "LS_COLOURS" }],
    ],
  ])("%s", (_, act, expected) => {
    const editor = setup(stored);
    act(editor);
    expect(editor.lastReport()).toEqual(expected);
  });

  it("an_unset_row_with_a_blank_key_stays_on_screen_but_is_not_stored", () => {
    const editor = setup([{ op: "unset", key: "HISTFILE" }]);
    editor.typeKey(0, "  ");
    expect(editor.shown()).toEqual([["  "]]);
    expect(editor.lastReport()).toEqual([]);
  });
});

it("removing_a_row_reports_the_others", () => {
  const editor = setup([
    { op: "set", key: "A", value: "1" },
    { op: "set", key: "B", value: "2" },
    { op: "set", key: "C", value: "3" },
  ]);
  editor.remove(1);
  expect(editor.shown()).toEqual([
    ["A", "1"],
    ["C", "3"],
  ]);
  expect(editor.lastReport()).toEqual([
    { op: "set", key: "A", value: "1" },
    { op: "set", key: "C", value: "3" },
  ]);
});

it("a_later_value_from_outside_is_not_shown", () => {
  const editor = setup([{ op: "set", key: "A", value: "1" }]);
  editor.view.rerender(
    <EnvEditor value={[{ op: "set", key: "Z", value: "9" }]} onChange={editor.onChange} />,
  );
  expect(editor.shown()).toEqual([["A", "1"]]);
  expect(editor.onChange).not.toHaveBeenCalled();
});

/// <reference types="vite/client" />
import hostSource from "../../../src/shell/window_operations.cpp?raw";
import { WINDOW_OPERATIONS } from "./windowOperations";

/** The names of the rows of the host's table of window operations, in its order. */
function hostOperationNames(source: string): string[] {
  const table = /kRows\[\] = \{([\s\S]*?)\n\s*\};/.exec(source);
  if (!table) throw new Error("the host's table of window operations was not found");
  const code = table[1].replace(/^\s*\/\/.*$/gm, "");
  return [...code.matchAll(/\{\s*"([^"]+)",/g)].map((row) => row[1]);
}

describe("window operations", () => {
  test("the_page_names_exactly_the_operations_of_the_host_s_table", () => {
    const host = hostOperationNames(hostSource);
    expect(host).toContain("window.minimize");
    expect(Object.keys(WINDOW_OPERATIONS).sort()).toEqual([...host].sort());
  });

  test("the_reader_of_the_host_s_table_takes_rows_and_skips_comments", () => {
    const source = [
      "  static constexpr Row kRows[] = {",
      '      {"window.minimize", Grant::by_name, Now{minimize}},',
      '      // {"window.commented_out", Grant::by_name, Now{x}},',
      '      {"clipboard.read_text",',
      "       Grant::by_name, Later{read}},",
      "  };",
      '  {"after.the_table", Grant::by_name, Now{x}},',
    ].join("\n");
    expect(hostOperationNames(source)).toEqual(["window.minimize", "clipboard.read_text"]);
    expect(() => hostOperationNames("no table")).toThrow("not found");
  });
});

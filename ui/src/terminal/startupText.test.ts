import { startupInput } from "./startupText";

describe("startup input", () => {
  it.each([
    // startupCommand, clearAfterStartup, shell id, text written, reveal wait
    ["cd src\nnpm run dev", null, "bash", "cd src\rnpm run dev\r", false],
    ["cd src\r\nnpm run dev", false, "cmd", "cd src\rnpm run dev\r", false],
    [" cd src \n\n\t\nnpm run dev ", true, "cmd", "cd src\rnpm run dev\rcls\r", true],
    ["ls", true, "pwsh", "ls\rclear\r", true],
    ["ls", true, "bash", "ls\rclear\r", true],
    ["", true, "cmd", null, false],
    [" \r\n \n", true, "bash", null, false],
    [null, true, "bash", null, false],
  ] as const)("%j_clear_%s_on_%s", (command, clear, shellId, text, revealWait) => {
    expect(startupInput(command, clear, shellId)).toEqual({ text, revealWait });
  });
});

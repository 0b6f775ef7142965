// Closing the Windows program right after a change: by the window's close button, or by the end of the
// user's session. The change is younger than the page's autosave, so only the close's own save keeps
// it; the program ends with 0 and the next start shows it.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { readSettings, startProgram } from "./lib/program.mjs";
import { layoutOf, run, typeInto, waitForPaneText } from "./lib/page.mjs";

// In the page, in one task: a new tab (Ctrl+Shift+T), then `close` ("button": the window's close
// button; "line": Enter in the first pane, whose shell then ends the session).
function newTabThenClose(close) {
  const key = { code: "KeyT", ctrlKey: true, shiftKey: true, cancelable: true };
  window.dispatchEvent(new KeyboardEvent("keydown", key));
  if (close === "button") {
    document.querySelector(".wc-close").click();
    return;
  }
  const terminal = document.querySelector(".pane .terminal-surface").shadowRoot;
  const enter = {
    key: "Enter",
    code: "Enter",
    keyCode: 13,
    bubbles: true,
    cancelable: true,
  };
  terminal
    .querySelector(".xterm-helper-textarea")
    .dispatchEvent(new KeyboardEvent("keydown", enter));
}

const closes = [
  {
    name: "the window's close button",
    close: (view) => run(view, newTabThenClose, "button"),
  },
  {
    name: "the end of the user's session",
    // The shell (the console child) sends the logoff's messages to the program's window at the line's
    // end.
    close: async (view) => {
      await typeInto(view, "endsession");
      await run(view, newTabThenClose, "line");
    },
  },
];

describe("closing the Windows program", () => {
  for (const { name, close } of closes) {
    it(`by ${name} writes the pending change and ends with 0`, async () => {
      const program = await startProgram();
      const view = await program.page();
      await waitForPaneText(view, /\[ready\]/);
      await waitFor(
        () =>
          readSettings(program.prefix, "workspace.json")?.tabs?.length === 1,
        {
          message: "the first layout saved",
        },
      );
      await close(view).catch(() => {}); // the page may go with the window
      const code = await program.exit().catch(async (error) => {
        const texts = await import("./lib/page.mjs")
          .then((page) => page.paneTexts(view))
          .catch(() => []);
        throw new Error(
          `${error.message}; the pane drew ${JSON.stringify(texts)}; stderr: ${program.stderr}`,
        );
      });
      assert.equal(code, 0);
      // The program closed its controller on the way out, which ends the page.
      await waitFor(() => view.page.isClosed(), {
        message: "the page to close with the controller",
      });
      assert.equal(program.engine.recorded("controller_closed").length, 1);
      assert.equal(
        readSettings(program.prefix, "workspace.json").tabs.length,
        2,
        "the new tab was written",
      );

      const second = await startProgram({ place: program.place });
      const again = await second.page();
      await waitFor(async () => (await layoutOf(again)).tabs.length === 2, {
        message: "both tabs at the next start",
      });
      assert.deepEqual(await second.endAndRemove(), []);
    });
  }
});

// Pasting what another X program put on the clipboard, as other X terminals paste it: whichever text
// target it offers (xclip offers exactly the one it is given), Ctrl+Shift+V and a right-click in the
// terminal paste it as typed input. Real keys and a real right-click through the X server.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { after, before, describe } from "node:test";
import { at, focusTerminal, leaf, paneView, startWithLayout, waitForPane } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import * as x11 from "./lib/x11.mjs";

const PANE = "0c1ab000-0000-4000-8000-00000000000c";
const PATIENT_MS = 90000;

/**
 * Offers `text` on the clipboard as `target` only (no target: xclip's own default, UTF8_STRING), the
 * way another X program does, until `stop` is called.
 */
async function offerOnClipboard(text, target) {
  const args = ["-selection", "clipboard", "-quiet", "-i"];
  if (target) args.push("-t", target);
  const owner = spawn("xclip", args, { env: process.env, stdio: ["pipe", "ignore", "pipe"] });
  let errors = "";
  owner.stderr.on("data", (chunk) => (errors += chunk));
  owner.stdin.end(text);
  // -quiet stays in the foreground and says nothing; once it reads its input it owns the selection.
  await once(owner.stdin, "finish");
  await new Promise((resolve) => setTimeout(resolve, 300));
  if (owner.exitCode !== null) throw new Error(`xclip ended with ${owner.exitCode}: ${errors}`);
  return {
    stop: async () => {
      if (owner.exitCode !== null) return;
      const ended = once(owner, "exit");
      owner.kill("SIGTERM");
      await ended;
    },
  };
}

describe("pasting text another X program offers", () => {
  let app;
  before(async () => {
    app = await startWithLayout(leaf(PANE, "work"), PANE);
    await focusTerminal(app, "work");
  });
  after(() => app.endAndRemoveFolders());

  /** Pastes with `paste()` and waits for the word on the command line; then clears the line. */
  async function pastes(word, target, paste) {
    const owner = await offerOnClipboard(word, target);
    try {
      paste();
      await waitForPane(
        app,
        "work",
        (view) => view.screen.includes(word),
        `${word} (offered as ${target ?? "xclip's default"}) pasted on the command line`,
      );
    } finally {
      await owner.stop();
    }
    x11.key("ctrl+u");
    await waitForPane(app, "work", (view) => !view.screen.includes(word), `${word} cleared`);
  }

  const targets = [
    undefined,
    "UTF8_STRING",
    "STRING",
    "TEXT",
    "text/plain;charset=utf-8",
    "text/plain",
  ];
  for (const [n, target] of targets.entries()) {
    it(
      `with Ctrl+Shift+V, offered as ${target ?? "xclip's default"}`,
      { timeout: PATIENT_MS },
      () => pastes(`keyed${n}paste`, target, () => x11.key("ctrl+shift+v")),
    );
  }

  it("with a right-click, offered as xclip's default", { timeout: PATIENT_MS }, async () => {
    const window = x11.mainWindowGeometry();
    const { body } = await paneView(app, "work");
    const point = at(body, 0.5, 0.5);
    await pastes("clicked7paste", undefined, () =>
      x11.click(window.x + point.x, window.y + point.y, { button: 3 }),
    );
  });
});

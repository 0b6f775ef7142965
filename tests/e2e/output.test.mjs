// A flood of shell output in the real window: every byte reaches the pane's terminal, in order, and
// what the terminal keeps is whole lines, consecutive, ending with the last one.
import assert from "node:assert/strict";
import { createWriteStream, rmSync } from "node:fs";
import { once } from "node:events";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";

const FILE_BYTES = 20 * 1024 * 1024;

// Line n: its number, letters that follow from it, and a checksum of both (FNV-1a, hex). The page
// gets the same function as text, so both sides agree on every line.
function lineOf(n) {
  let seed = n;
  let letters = "";
  for (let i = 0; i < 40; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    letters += String.fromCharCode(97 + (seed % 26));
  }
  const body = `${String(n).padStart(8, "0")} ${letters}`;
  let hash = 0x811c9dc5;
  for (let i = 0; i < body.length; i++)
    hash = Math.imul(hash ^ body.charCodeAt(i), 0x01000193) >>> 0;
  return `${body} ${hash.toString(16).padStart(8, "0")}\n`;
}

async function writeFile(path) {
  const out = createWriteStream(path);
  let size = 0;
  let lines = 0;
  while (size < FILE_BYTES) {
    const line = lineOf(++lines);
    size += line.length;
    if (!out.write(line)) await once(out, "drain");
  }
  out.end();
  await once(out, "finish");
  return { size, lines };
}

// In the page: from now on, the bytes of every data message any channel delivers, in order. A
// message comes as its JSON text or as the text around its bytes, which are in base64.
function recordDeliveries() {
  const chunks = [];
  const deliver = window.__paneloomDeliver;
  const textOf = (message) => {
    if (typeof message === "string") return message;
    const bytes = Uint8Array.from(atob(message.b), (char) =>
      char.charCodeAt(0),
    );
    return `${message.p}[${bytes.join(",")}]${message.s}`;
  };
  window.__paneloomDeliver = (batch) => {
    for (const messages of Object.values(batch))
      for (const message of messages) {
        const event = JSON.parse(textOf(message));
        if (event.type === "data") chunks.push(Uint8Array.from(event.bytes));
      }
    deliver(batch);
  };
  window.__paneloomRecorded = chunks;
}

// In the page: where the file's text begins and ends in what was delivered, and whether every line
// between arrived byte for byte (the terminal turns each LF into CR LF).
function checkDelivered(lineSource, lines) {
  const lineOf = new Function(`return ${lineSource}`)();
  const chunks = window.__paneloomRecorded;
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const all = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    all.set(chunk, offset);
    offset += chunk.length;
  }
  const text = new TextDecoder("latin1").decode(all);
  const first = lineOf(1).replace("\n", "\r\n");
  const start = text.indexOf(first);
  if (start < 0) return { error: "the first line never arrived" };
  let at = start;
  for (let n = 1; n <= lines; n++) {
    const line = lineOf(n).replace("\n", "\r\n");
    if (!text.startsWith(line, at))
      return {
        error: `line ${n} differs: ${JSON.stringify(text.slice(at, at + line.length))}`,
      };
    at += line.length;
  }
  return { fileBytes: at - start - lines };
}

// In the page: the rows of every page of the pane's terminal, from the top of its scrollback down.
// Shift+PageUp and Shift+PageDown scroll the terminal itself; nothing reaches the shell.
async function heldPages() {
  const pane = document.querySelector(".pane-wrap:not(.hidden) .pane");
  const terminal = pane.querySelector(".terminal-surface").shadowRoot;
  const textarea = terminal.querySelector(".xterm-helper-textarea");
  const rows = () =>
    [...terminal.querySelectorAll(".xterm-rows > div")].map(
      (row) => row.textContent,
    );
  const frame = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(resolve)),
    );
  const scroll = async (keyCode) => {
    const event = new KeyboardEvent("keydown", {
      shiftKey: true,
      bubbles: true,
      cancelable: true,
    });
    Object.defineProperty(event, "keyCode", { get: () => keyCode });
    textarea.dispatchEvent(event);
    await frame();
    return rows();
  };
  const PAGE_UP = 33;
  const PAGE_DOWN = 34;
  let page = rows();
  for (;;) {
    const up = await scroll(PAGE_UP);
    if (up.join("\n") === page.join("\n")) break;
    page = up;
  }
  const pages = [page];
  for (;;) {
    const down = await scroll(PAGE_DOWN);
    if (down.join("\n") === page.join("\n")) break;
    pages.push((page = down));
  }
  return pages;
}

describe("a flood of output", () => {
  let app;
  let file;
  let written;
  before(async () => {
    app = await startApp();
    await app.driver.manage().setTimeouts({ script: 600000 });
    file = join(app.folders.root, "numbered.txt");
    written = await writeFile(file);
    await waitFor(
      () =>
        app.run(() => {
          const pane = document.querySelector(".pane-wrap:not(.hidden) .pane");
          const terminal = pane?.querySelector(".terminal-surface")?.shadowRoot;
          const textarea = terminal?.querySelector(".xterm-helper-textarea");
          return (
            Boolean(textarea) &&
            !pane.querySelector(".terminal-booting") &&
            terminal.activeElement === textarea &&
            /\S/.test(terminal.querySelector(".xterm-rows").textContent)
          );
        }),
      { message: "the pane's prompt" },
    );
  });
  after(async () => {
    await app.end();
    rmSync(file, { force: true });
    app.removeFolders();
  });

  it("reaches the terminal whole and in order, and the terminal keeps its last lines whole", async () => {
    await app.run(recordDeliveries);
    await app.driver
      .actions()
      .sendKeys(`clear; cat ${file}; echo "done-$((6*7))"\n`)
      .perform();
    const lastLine = lineOf(written.lines).trimEnd();
    await waitFor(
      () =>
        app
          .run(
            () =>
              document
                .querySelector(
                  ".pane-wrap:not(.hidden) .pane .terminal-surface",
                )
                .shadowRoot.querySelector(".xterm-rows").textContent,
          )
          .then((text) => text.includes("done-42")),
      { timeout: 600000, interval: 250, message: "the end of the output" },
    );

    const delivered = await app.run(
      checkDelivered,
      lineOf.toString(),
      written.lines,
    );
    assert.deepEqual(delivered, { fileBytes: written.size });

    // Pages overlap by a row: a line seen again is skipped, a line missing fails.
    const pages = await app.run(heldPages);
    const held = [];
    for (const row of pages.flat()) {
      if (!/^\d{8} /.test(row)) continue;
      const number = Number(row.slice(0, 8));
      if (held.length > 0 && number <= held.at(-1).number) continue;
      held.push({ number, row: row.trimEnd() });
    }
    assert.ok(
      held.length >= 5000,
      `the terminal holds ${held.length} lines of the file`,
    );
    held.forEach(({ number, row }, i) => {
      assert.equal(number, held[0].number + i, "consecutive lines");
      assert.equal(row, lineOf(number).trimEnd(), `line ${number} whole`);
    });
    assert.equal(held.at(-1).row, lastLine);
  });
});

// A flood of a shell's output in the Windows program: 20 MiB from the console child arrive whole and in
// order in its pane's terminal, under the channels' flow control, while the page's other calls are
// still answered.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { startProgram } from "./lib/program.mjs";
import { callsOf, run, typeInto, waitForPaneText } from "./lib/page.mjs";

const FLOOD_BYTES = 20 * 1024 * 1024;
// The child's burst: numbered lines of 79 bytes (8 digits, 69 dots, CR LF) while one more and "#END"
// fit in its size, then "#END".
const LINES = Math.floor((FLOOD_BYTES - 84) / 79) + 1;

// In the page: from now on the text of every data message of any channel, and every 250 ms how long a
// call of the host takes to be answered.
function recordOutput() {
  const chunks = [];
  const latencies = [];
  const deliver = window.__paneloomDeliver;
  const textOf = (message) => {
    if (typeof message === "string") return JSON.parse(message);
    const bytes = Uint8Array.from(atob(message.b), (char) =>
      char.charCodeAt(0),
    );
    return JSON.parse(`${message.p}[${bytes.join(",")}]${message.s}`);
  };
  window.__paneloomDeliver = (batch) => {
    for (const messages of Object.values(batch))
      for (const message of messages) {
        const event = textOf(message);
        if (event.type === "data")
          chunks.push(
            new TextDecoder("latin1").decode(Uint8Array.from(event.bytes)),
          );
      }
    deliver(batch);
  };
  const probe = setInterval(async () => {
    const started = performance.now();
    await window.__paneloomPost(
      JSON.stringify({ cmd: "window.is_maximized", args: {} }),
    );
    latencies.push(performance.now() - started);
  }, 250);
  window.__flood = { chunks, latencies, stop: () => clearInterval(probe) };
}

// In the page: whether the numbered lines arrived all, once each and in order (escape sequences of
// the pseudo-console aside), and the calls' answer times.
function checkOutput(lines) {
  window.__flood.stop();
  const text = window.__flood.chunks
    .join("")
    .replace(/\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07/g, "");
  const numbers = [...text.matchAll(/(\d{8})\.{69}/g)].map((found) =>
    Number(found[1]),
  );
  let order = null;
  for (let i = 0; i < numbers.length && order === null; i++)
    if (numbers[i] !== i) order = `line ${i} is ${numbers[i]}`;
  const latencies = [...window.__flood.latencies].sort((a, b) => a - b);
  return {
    complete:
      numbers.length === lines && order === null && text.includes("#END"),
    detail: order ?? `${numbers.length} of ${lines} lines`,
    calls: latencies.length,
    median: latencies[Math.floor(latencies.length / 2)],
    slowest: latencies.at(-1),
  };
}

describe("a flood of shell output in the Windows program", () => {
  it(
    "arrives whole and in order while the page's calls are answered",
    { timeout: 420000 },
    async () => {
      const program = await startProgram();
      const view = await program.page();
      await waitForPaneText(view, /\[ready\]/);
      await run(view, recordOutput);
      const acks = callsOf(view).filter(
        (call) => call === "channel.ack",
      ).length;
      const started = Date.now();
      await typeInto(view, `burst ${FLOOD_BYTES}\r`);
      await waitFor(
        () =>
          run(view, () =>
            window.__flood.chunks.some((chunk) => chunk.includes("#END")),
          ),
        {
          timeout: 300000,
          interval: 500,
          message: "the flood's last line",
        },
      );
      const seconds = (Date.now() - started) / 1000;
      const result = await run(view, checkOutput, LINES);
      console.log(
        `flood: ${FLOOD_BYTES} bytes in ${seconds.toFixed(1)} s; ${result.calls} calls meanwhile, ` +
          `answered in ${result.median?.toFixed(0)} ms (median), ${result.slowest?.toFixed(0)} ms at most`,
      );
      assert.ok(result.complete, result.detail);
      assert.ok(
        result.calls > 0,
        "the page's calls were answered during the flood",
      );
      // Generous against a loaded machine: a call held behind the flood would wait for all of it.
      assert.ok(
        result.slowest < seconds * 1000 * 0.5,
        `a call waited ${result.slowest} ms`,
      );
      assert.ok(
        callsOf(view).filter((call) => call === "channel.ack").length > acks,
        "the page acknowledged what it was sent",
      );
      await waitForPaneText(view, /#END/);
    },
  );
});

// Runs inside MiniBrowser: one xterm.js terminal with Paneloom's options, fed from memory the way the host
// feeds a pane (writes of at most 8 KiB, at most 2 MiB written and not yet parsed), with no host, channel
// or decoding in the way. It posts its reports to the benchmark's server, which serves the page.
import { Terminal } from "./xterm.mjs";
import { terminalOptions } from "./terminal_options.mjs";

const params = new URLSearchParams(location.search);
const report = (fields) =>
  fetch("/report", { method: "POST", body: JSON.stringify(fields) });
const writeBytes = 8192;
const windowBytes = 2 << 20;

/** A file's bytes with every line feed turned into CR LF, as the pseudo-terminal's output processing does. */
async function terminalBytes(url) {
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  let feeds = 0;
  for (const byte of bytes) if (byte === 10) feeds++;
  const out = new Uint8Array(bytes.length + feeds);
  let at = 0;
  for (const byte of bytes) {
    if (byte === 10) out[at++] = 13;
    out[at++] = byte;
  }
  return out;
}

/** Writes the chunks `next()` returns until it returns null; resolves once xterm.js has parsed them all. */
function feed(term, next) {
  return new Promise((resolve) => {
    let pending = 0;
    let done = false;
    const pump = () => {
      while (!done && pending < windowBytes) {
        const chunk = next();
        if (chunk === null) {
          done = true;
          break;
        }
        pending += chunk.length;
        term.write(chunk, () => {
          pending -= chunk.length;
          pump();
        });
      }
      if (done && pending === 0) resolve();
    };
    pump();
  });
}

function slices(bytes) {
  let at = 0;
  return () => {
    if (at >= bytes.length) return null;
    const chunk = bytes.subarray(at, at + writeBytes);
    at += writeBytes;
    return chunk;
  };
}

/** `yes` output in writes of up to 8 KiB for `seconds`. */
function yesFor(seconds) {
  const line = "y\r\n";
  const chunk = new TextEncoder().encode(
    line.repeat(Math.floor(writeBytes / line.length)),
  );
  const until = performance.now() + seconds * 1000;
  return () => (performance.now() < until ? chunk : null);
}

const settle = () =>
  new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 500)),
  );

async function main() {
  // The interface's default font size (`DEFAULT_FONT_SIZE`), as in every fresh Paneloom the benchmarks start.
  const term = new Terminal(terminalOptions(14));
  term.open(document.getElementById("terminal"));
  term.resize(Number(params.get("cols")), Number(params.get("rows")));
  term.write("bench ");
  const workload = params.get("workload");
  const data = params.has("input")
    ? await terminalBytes(params.get("input"))
    : null;
  await settle();
  if (workload === "idle") return report({ ready: true });
  if (workload === "flood") {
    await report({ flooding: true });
    await feed(term, yesFor(Number(params.get("seconds"))));
    return report({ done: true });
  }
  // The benchmark reads the threads' times as this report arrives.
  await report({ writing: true });
  const start = performance.now();
  await feed(term, slices(data));
  report({ seconds: (performance.now() - start) / 1000, bytes: data.length });
}

main().catch((error) => report({ error: String(error?.stack ?? error) }));

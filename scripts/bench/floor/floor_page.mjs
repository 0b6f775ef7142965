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

/**
 * The same writes carried as the host carries them: batches of about 256 KiB of message text, each a
 * script that the page runs, whose messages hold their bytes in base64, are decoded into byte arrays
 * and acknowledged once parsed (one count per microtask). The scripts are made before the clock
 * starts, as the host makes them on its own threads; each write's promise stands for the page's.
 */
function carriedScripts(bytes) {
  const batchText = 256 << 10;
  const scripts = [];
  let script = [];
  let size = 0;
  for (let at = 0; at < bytes.length; at += writeBytes) {
    const chunk = bytes.subarray(at, at + writeBytes);
    let binary = "";
    for (let i = 0; i < chunk.length; i += 4096)
      binary += String.fromCharCode(...chunk.subarray(i, i + 4096));
    const message = `{"p":"{\\"type\\":\\"data\\",\\"bytes\\":","b":"${btoa(binary)}","s":"}"}`;
    script.push(message);
    size += message.length;
    if (size >= batchText) {
      scripts.push(`window.__floorDeliver([${script.join(",")}])`);
      script = [];
      size = 0;
    }
  }
  if (script.length)
    scripts.push(`window.__floorDeliver([${script.join(",")}])`);
  return scripts;
}

function carriedFeed(term, scripts) {
  const run = (0, eval);
  return new Promise((resolve) => {
    let next = 0;
    let pending = 0;
    let acks = 0;
    let flushQueued = false;
    const pump = () => {
      while (next < scripts.length && pending < windowBytes)
        run(scripts[next++]);
      if (next === scripts.length && pending === 0) resolve();
    };
    const flushAcks = () => {
      flushQueued = false;
      acks = 0;
      pump();
    };
    window.__floorDeliver = (messages) => {
      for (const message of messages) {
        const chunk = Uint8Array.fromBase64(message.b);
        pending += chunk.length;
        new Promise((done) => term.write(chunk, done)).then(() => {
          pending -= chunk.length;
          acks++;
          if (!flushQueued) {
            flushQueued = true;
            queueMicrotask(flushAcks);
          }
        });
      }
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
  const carried = params.has("carriage") ? carriedScripts(data) : null;
  // The benchmark reads the threads' times as this report arrives.
  await report({ writing: true });
  const start = performance.now();
  await (carried ? carriedFeed(term, carried) : feed(term, slices(data)));
  report({ seconds: (performance.now() - start) / 1000, bytes: data.length });
}

main().catch((error) => report({ error: String(error?.stack ?? error) }));

// Floods one channel of the real window from a worker thread and prints what the page receives per
// second, with the memory of the host (and of the web view's processes) while it floods — once for a
// page that keeps up and once for a page that falls behind. Run it through scripts/bench/channel_throughput.
import { readFileSync, readdirSync } from "node:fs";
import { startApp } from "../../tests/e2e/lib/app.mjs";

const floodBytes = Number(
  process.env.PANELOOM_BENCH_BYTES ?? 256 * 1024 * 1024,
);

function kib(pid, field) {
  try {
    const match = new RegExp(`${field}:\\s+(\\d+)`).exec(
      readFileSync(`/proc/${pid}/status`, "utf8"),
    );
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function children(pid) {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((entry) => {
      try {
        return (
          readFileSync(`/proc/${entry}/stat`, "utf8")
            .split(") ")[1]
            .split(" ")[1] === String(pid)
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

// In the page: a consumer that reads every message as the bridge does, acknowledges each batch
// (after `delay` ms when it plays a slow page) and reports what arrived.
function consume(channelId, bytes, delay) {
  return new Promise((resolve) => {
    const post = (cmd, args) =>
      window.__paneloomPost(
        JSON.stringify({ cmd, args }),
      );
    let payload = 0;
    let text = 0;
    let batches = 0;
    let first = 0;
    window.__paneloomDeliver = (batch) => {
      const texts = batch[channelId];
      if (!texts) return;
      first ||= performance.now();
      batches++;
      let done = false;
      for (const message of texts) {
        if (typeof message !== "string") {
          // Output bytes come in base64, around the rest of their message's text.
          text += message.p.length + message.b.length + message.s.length;
          payload += Uint8Array.fromBase64(message.b).length;
          continue;
        }
        text += message.length;
        const event = JSON.parse(message);
        if (event.type === "exit") done = true;
        else payload += event.bytes.length;
      }
      const ack = () =>
        post("channel.ack", { acks: { [channelId]: texts.length } });
      delay ? setTimeout(ack, delay) : ack();
      if (done)
        resolve({
          payload,
          text,
          batches,
          seconds: (performance.now() - first) / 1000,
        });
    };
    post("bench_flood", {
      channel: `__PANELOOM_CHANNEL__:${channelId}`,
      bytes,
    });
  });
}

async function run(label, bytes, delay) {
  const app = await startApp();
  await app.driver.manage().setTimeouts({ script: 600000 });
  const host = app.pid;
  let hostPeak = 0;
  let viewPeak = 0;
  const sampler = setInterval(() => {
    hostPeak = Math.max(hostPeak, kib(host, "VmRSS"));
    viewPeak = Math.max(
      viewPeak,
      children(host).reduce((sum, pid) => sum + kib(pid, "VmRSS"), 0),
    );
  }, 50);
  const before = kib(host, "VmRSS");
  const result = await app.run(consume, 900001, bytes, delay);
  clearInterval(sampler);
  await app.end();
  app.removeFolders();
  const mb = (n) => (n / 1e6).toFixed(1);
  console.log(
    `${label}: ${mb(result.payload)} MB of output in ${result.seconds.toFixed(2)} s = ` +
      `${mb(result.payload / result.seconds)} MB/s of terminal bytes ` +
      `(${mb(result.text / result.seconds)} MB/s of message text, ${result.batches} batches)`,
  );
  console.log(
    `  host memory: ${(before / 1024).toFixed(0)} MiB before, ${(hostPeak / 1024).toFixed(0)} MiB at most while flooding; ` +
      `web view processes at most ${(viewPeak / 1024).toFixed(0)} MiB`,
  );
}

await run("page keeping up", floodBytes, 0);
await run("page 20 ms behind per batch", floodBytes / 4, 20);

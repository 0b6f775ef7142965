// What is measured in one fresh start of one terminal. Each workload's `run` starts the terminal, takes
// its figures and stops it again; `brief` says them in a few words for the progress log; `once`
// workloads run in the first round only.
import { setTimeout as sleep } from "node:timers/promises";
import { key } from "../../../tests/e2e/lib/x11.mjs";
import {
  startMeters,
  stopMeters,
  typedTimes,
  watchTypedCharacters,
} from "./page_meters.mjs";
import { pssOf, rssOf, totalMiB } from "./process_tree.mjs";
import { median } from "./stats.mjs";
import {
  interruptToPrompt,
  pressKeys,
  promptBox,
  waitForPrompt,
} from "./screen.mjs";
import {
  jobSeconds,
  jobStarted,
  prepareShell,
  timedJob,
} from "./shell_setup.mjs";
import { spent, threadTimes, totals } from "./thread_cpu.mjs";

const epochMs = () => performance.timeOrigin + performance.now();

/** Starts the terminal once the screen shows no earlier prompt; resolves when its prompt is drawn. */
async function startFresh(context, shell, { automation = false } = {}) {
  if ((await waitForPrompt({ present: false, timeout: 15000 })) === null)
    throw new Error("an earlier terminal's prompt is still on screen");
  const started = epochMs();
  // Settled even if the start fails, so a failed probe never goes unhandled.
  const prompt = waitForPrompt({ timeout: 120000 }).catch(() => null);
  const session = await context.terminal.start(shell, {
    size: context.size,
    automation,
  });
  const drawn = await prompt;
  if (drawn === null) {
    await session.stop();
    throw new Error("no prompt drawn within 120 s");
  }
  return { session, startMs: drawn - started };
}

const msText = (value) =>
  Number.isFinite(value) ? `${Math.round(value)} ms` : "–";

/** The job's wall time, and what every thread of the terminal's tree spent while it ran. */
function timed(name, command) {
  return {
    name,
    brief: (s) => {
      const sum = totals(s.threads, s.seconds);
      return (
        `${s.seconds.toFixed(2)} s, ${sum.cpu.toFixed(1)} CPU-s, ` +
        `${sum.busyCores.toFixed(1)} cores busy, ${sum.waitingThreads.toFixed(1)} threads waiting`
      );
    },
    async run(context) {
      const shell = prepareShell((s) => timedJob(command(context.inputs), s));
      const session = await context.terminal.start(shell, {
        size: context.size,
      });
      try {
        await jobStarted(shell);
        const tree = await session.tree();
        const before = threadTimes(tree);
        const seconds = await jobSeconds(shell);
        return { seconds, threads: spent(before, threadTimes(tree)) };
      } finally {
        await session.stop();
      }
    },
  };
}

const start = {
  name: "start",
  brief: (s) =>
    `${msText(s.startMs)} to the prompt, idle RSS ${Math.round(s.idleRss)} MiB, PSS ${Math.round(s.idlePss)} MiB`,
  async run(context) {
    const shell = prepareShell();
    const { session, startMs } = await startFresh(context, shell);
    try {
      await sleep(3000); // let the start's allocations settle
      const tree = await session.tree();
      return {
        startMs,
        idleRss: totalMiB(rssOf(tree)),
        idlePss: totalMiB(pssOf(tree)),
      };
    } finally {
      await session.stop();
    }
  },
};

const keys = {
  name: "keys",
  brief: (s) =>
    `drawn ${msText(median(s.drawnMs))}` +
    (s.domMs ? `, in the DOM ${msText(median(s.domMs))}` : ""),
  async run(context) {
    const shell = prepareShell();
    const automation = context.terminal.name === "paneloom";
    const { session } = await startFresh(context, shell, { automation });
    try {
      await sleep(1000);
      const box = await promptBox();
      if (!box) throw new Error("no prompt on screen to type after");
      // The characters land to the right of the five-character prompt.
      const cell = box.width / 5;
      const region = {
        x: box.x + box.width,
        y: box.y,
        width: Math.round(cell * 30),
        height: box.height,
      };
      if (session.app) await session.app.run(watchTypedCharacters);
      const presses = await pressKeys(region, {
        count: context.keyPresses,
        gap: 150,
        keysym: "x",
      });
      const sample = {
        drawnMs: presses
          .map((press) => press.latency)
          .filter((ms) => ms !== null),
      };
      if (session.app) {
        const times = await session.app.run(typedTimes);
        sample.domMs = presses
          .map((press, i) => times[i] - press.sent)
          .filter((ms) => ms >= 0);
      }
      return sample;
    } finally {
      await session.stop();
    }
  },
};

const flood = {
  name: "flood",
  brief: (s) =>
    `peak RSS ${Math.round(s.peakRss)} MiB, Ctrl+C → prompt ${s.ctrlCMs.map(msText).join(" / ")}`,
  once: true,
  async run(context) {
    const shell = prepareShell();
    const automation = context.terminal.name === "paneloom";
    const { session } = await startFresh(context, shell, { automation });
    try {
      await sleep(1000);
      if (session.app) await session.app.run(startMeters);
      key("y", "e", "s", "Return");
      let peak = { total: 0, rows: [] };
      const until = Date.now() + context.floodSeconds * 1000;
      while (Date.now() < until) {
        const rows = rssOf(await session.tree());
        const total = totalMiB(rows);
        if (total > peak.total) peak = { total, rows };
        await sleep(250);
      }
      const ctrlCMs = [await interruptToPrompt()];
      const page = session.app ? await session.app.run(stopMeters) : null;
      for (let again = 1; again < context.interrupts; again++) {
        await sleep(500);
        key("y", "e", "s", "Return");
        await sleep(3000);
        ctrlCMs.push(await interruptToPrompt());
      }
      return {
        peakRss: peak.total,
        peakRows: peak.rows,
        ctrlCMs: ctrlCMs.filter((ms) => ms !== null),
        page,
      };
    } finally {
      await session.stop();
    }
  },
};

export const workloads = [
  start,
  timed("cat", (inputs) => `cat ${inputs["base64.txt"]}`),
  timed("seq", () => "seq 1 1000000"),
  timed("sgr", (inputs) => `cat ${inputs["sgr.txt"]}`),
  keys,
  flood,
];

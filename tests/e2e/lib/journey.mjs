// Journeys are node:test's tests with a bound of their own: past it a journey fails, naming what it was
// waiting for, and the apps it started are killed so that the next journey starts on a clean display.
import { it as test } from "node:test";
import { killRunningApps } from "./app.mjs";
import { openWaits } from "./wait.mjs";

const journeyBound = Number(process.env.PANELOOM_E2E_JOURNEY_MS ?? 300000);

/**
 * `it` of node:test, failing once the journey has run for longer than its bound: the default one, or
 * the `timeout` of its options where a journey needs longer.
 */
export function it(name, options, body) {
  if (typeof options === "function") [options, body] = [{}, options];
  const { timeout = journeyBound, ...rest } = options;
  return test(name, rest, async (context) => {
    let timer;
    const overdue = new Promise((_, reject) => {
      timer = setTimeout(() => {
        const waits = openWaits();
        killRunningApps();
        reject(
          new Error(
            `the journey ran for more than ${timeout / 1000} s; it was waiting for ` +
              (waits.length ? waits.join("; ") : "nothing that the journeys' library tracks"),
          ),
        );
      }, timeout);
    });
    try {
      await Promise.race([Promise.resolve().then(() => body(context)), overdue]);
    } finally {
      clearTimeout(timer);
    }
  });
}

// Waiting for conditions instead of sleeping: every wait has a deadline and says what it waited for, even
// when the thing it waits on never answers at all.

/** A wait that ran out of time; its message names what was waited for. */
export class WaitTimeout extends Error {}

/** The waits open now, so that a journey past its own bound can say what it was stuck on. */
const open = new Set();

/** What the journeys are waiting for now, oldest first, with how long each wait has lasted. */
export function openWaits() {
  const now = Date.now();
  return [...open].map(({ what, since }) => `${what} (for ${Math.round((now - since) / 1000)} s)`);
}

async function tracked(what, body) {
  const entry = { what, since: Date.now() };
  open.add(entry);
  try {
    return await body();
  } finally {
    open.delete(entry);
  }
}

function raceTimer(promise, ms, onTimeout) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(onTimeout()), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

/**
 * Settles as `promise` does, or rejects with a WaitTimeout once `ms` have passed without an answer. The
 * promise is not cancelled: what it waits on is left to the caller's clean-up.
 */
export function within(promise, ms, what) {
  return tracked(what, () =>
    raceTimer(promise, ms, () => new WaitTimeout(`timed out after ${ms} ms waiting for ${what}`)),
  );
}

// A check started just before the deadline still gets this long to answer.
const lastCheckGrace = 2000;

/** Resolves with the first truthy value of `condition()` (sync or async); rejects after `timeout` ms. */
export function waitFor(condition, { timeout = 20000, interval = 50, message = "condition" } = {}) {
  return tracked(message, async () => {
    const started = Date.now();
    const deadline = started + timeout;
    let lastError;
    for (;;) {
      const allowed = Math.max(deadline - Date.now(), lastCheckGrace);
      const check = Promise.resolve().then(condition);
      const stalled = () =>
        new WaitTimeout(
          `timed out after ${Date.now() - started} ms waiting for ${message} (its check never answered)`,
        );
      try {
        const value = await raceTimer(check, allowed, stalled);
        if (value) return value;
      } catch (error) {
        if (error instanceof WaitTimeout) throw error;
        lastError = error;
      }
      if (Date.now() > deadline) {
        const detail = lastError ? ` (last error: ${lastError.message ?? lastError})` : "";
        throw new WaitTimeout(`timed out after ${timeout} ms waiting for ${message}${detail}`);
      }
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
  });
}

// Functions run inside Paneloom's page through WebDriver: when typed characters reach the DOM, and how
// the page's own timers and host commands fare while a pane floods.

/**
 * Records the epoch time at which each further "x" appears in the first pane's rows, which live in
 * the shadow root of the pane's terminal surface.
 */
export function watchTypedCharacters() {
  const surface = document.querySelector(".pane .terminal-surface");
  const rows = surface?.shadowRoot?.querySelector(".xterm-rows");
  if (!rows) throw new Error("no terminal rows in the first pane's surface");
  const count = () => (rows.textContent.match(/x/g) ?? []).length;
  const base = count();
  const times = (window.__benchTypedTimes = []);
  new MutationObserver(() => {
    for (let n = count() - base; times.length < n;)
      times.push(performance.timeOrigin + performance.now());
  }).observe(rows, { subtree: true, childList: true, characterData: true });
}

export const typedTimes = () => window.__benchTypedTimes;

/** A timer due every 100 ms recording its real gaps, and host commands in a loop timing their round trips. */
export function startMeters() {
  const meters = (window.__benchMeters = {
    gaps: [],
    trips: [],
    running: true,
  });
  let last = performance.now();
  meters.timer = setInterval(() => {
    const now = performance.now();
    meters.gaps.push(now - last);
    last = now;
  }, 100);
  (async () => {
    while (meters.running) {
      const start = performance.now();
      await window.__paneloomPost(
        JSON.stringify({ cmd: "load_profiles", args: {} }),
      );
      meters.trips.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
}

/** Stops the meters; their samples in ms. */
export function stopMeters() {
  const meters = window.__benchMeters;
  meters.running = false;
  clearInterval(meters.timer);
  return { gaps: meters.gaps, trips: meters.trips };
}

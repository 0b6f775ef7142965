// Closing the window: the saves still waiting are written first, but a close never waits more than
// about a second for them (a frozen host command must not keep the window open).
import { modelHost } from "./hostPort";
import { flushProfilesSave, flushWorkspaceSave } from "./settingsAutosave";

export const CLOSE_SAVE_WAIT_MS = 1000;

let closing: Promise<void> | undefined;

async function saveThenClose(): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const waited = new Promise<void>((resolve) => (timer = setTimeout(resolve, CLOSE_SAVE_WAIT_MS)));
  await Promise.race([Promise.all([flushWorkspaceSave(), flushProfilesSave()]), waited]);
  clearTimeout(timer);
  // A failed close shows nothing.
  await modelHost()
    .closeWindow()
    .catch(() => {});
}

/** Saves what is waiting, then closes the window; a second request meanwhile joins the first. */
export function closeWindow(): Promise<void> {
  closing ??= saveThenClose().finally(() => {
    closing = undefined;
  });
  return closing;
}

// The program's page in the stand-in's browser: its calls to the host, its panes' terminals, typing.
import { waitFor } from "../../e2e/lib/wait.mjs";

/** The commands the page called the host with, in the order it posted them. */
export function callsOf(view) {
  return view.messages.flatMap((json) => {
    try {
      return [JSON.parse(JSON.parse(JSON.parse(json)).call).cmd];
    } catch {
      return [];
    }
  });
}

/** Runs `script` (a function) in the page with `arg`, bounded. */
export function run(view, script, arg) {
  return view.page.evaluate(script, arg);
}

/** The text each shown pane's terminal draws, one string per pane, rows joined by newlines. */
export function paneTexts(view) {
  return run(view, () =>
    [...document.querySelectorAll(".pane-wrap:not(.hidden) .pane")].map(
      (pane) =>
        [
          ...(pane
            .querySelector(".terminal-surface")
            ?.shadowRoot?.querySelectorAll(".xterm-rows > div") ?? []),
        ]
          .map((row) => row.textContent)
          .join("\n"),
    ),
  );
}

/** Waits until pane `index` of the shown tab draws text matching `pattern`. */
export function waitForPaneText(
  view,
  pattern,
  { index = 0, timeout = 60000 } = {},
) {
  return waitFor(
    async () => pattern.test((await paneTexts(view))[index] ?? ""),
    {
      timeout,
      message: `pane ${index} to draw ${pattern}`,
    },
  );
}

/** Gives pane `index`'s terminal of the shown tab the keyboard. */
function focusPane(view, index) {
  return view.page
    .locator(".pane-wrap:not(.hidden) .pane .xterm-helper-textarea")
    .nth(index)
    .focus({ timeout: 20000 });
}

/** Types `text` into pane `index`'s terminal. */
export async function typeInto(view, text, { index = 0 } = {}) {
  await focusPane(view, index);
  await view.page.keyboard.type(text);
}

/** Presses a chord (Playwright's names, e.g. "Alt+Shift+Equal") in pane `index`'s terminal. */
export async function pressInPane(view, chord, { index = 0 } = {}) {
  await focusPane(view, index);
  await view.page.keyboard.press(chord);
}

/** How many tabs and shown panes the page draws, and the tabs' titles. */
export function layoutOf(view) {
  return run(view, () => ({
    tabs: [...document.querySelectorAll(".tab")].map((tab) =>
      tab.textContent.trim(),
    ),
    panes: document.querySelectorAll(".pane-wrap:not(.hidden) .pane").length,
  }));
}

/** Renames tab `index` as a user does: a double click on it, the new title, Enter. */
export async function renameTab(view, index, title) {
  await view.page.locator(".tab").nth(index).dblclick({ timeout: 20000 });
  const field = view.page.locator(".tab-rename");
  await field.fill(title, { timeout: 20000 });
  await field.press("Enter");
}

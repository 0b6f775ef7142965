// The page in its web view: it cannot navigate away or open a window, and when its process crashes
// the program loads it again and ends the shells of the page that was lost.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { it } from "../e2e/lib/journey.mjs";
import { waitFor } from "../e2e/lib/wait.mjs";
import { startProgram } from "./lib/program.mjs";
import { run, waitForPaneText } from "./lib/page.mjs";
import { shellPids, waitForShellReplaced } from "./lib/shells.mjs";

// Ways a page tries to leave: each makes one top-level navigation the program must cancel.
const departures = [
  {
    name: "a scripted location change",
    url: "https://example.com/away",
    leave: (url) => (location.href = url),
  },
  {
    name: "a link",
    url: "https://example.org/link",
    leave: (url) => {
      const link = Object.assign(document.createElement("a"), { href: url });
      document.body.append(link);
      link.click();
    },
  },
  {
    name: "a form",
    url: "https://example.net/form",
    leave: (url) => {
      const form = Object.assign(document.createElement("form"), {
        action: url,
        method: "get",
      });
      document.body.append(form);
      form.submit();
    },
  },
];

// Ways a page tries to open a window: each must raise NewWindowRequested and leave no window.
const openings = [
  {
    name: "window.open",
    url: "https://example.com/popup",
    open: (url) => void window.open(url),
  },
  {
    name: "a target=_blank link",
    url: "https://example.org/blank",
    open: (url) => {
      const link = Object.assign(document.createElement("a"), {
        href: url,
        target: "_blank",
      });
      document.body.append(link);
      link.click();
    },
  },
];

describe("the Windows program's page", () => {
  it("gets the program's answer for its own addresses only", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    const answers = await run(view, async () => {
      const outcome = (address) =>
        fetch(address).then(
          async (response) => ({
            status: response.status,
            reason: response.statusText,
            type: response.headers.get("content-type"),
            body: await response.text(),
          }),
          (error) => ({ failed: error.name }),
        );
      return {
        page: await outcome("https://paneloom.example/index.html?again"),
        elsewhere: await outcome("https://example.com/index.html"),
      };
    });
    assert.deepEqual(
      { ...answers.page, body: answers.page.body.includes('<div id="root">') },
      {
        status: 200,
        reason: "OK",
        type: "text/html; charset=utf-8",
        body: true,
      },
    );
    // Not under the program's filter: it goes to the network, which fails here, unseen by the program.
    assert.deepEqual(answers.elsewhere, { failed: "TypeError" });
    assert.ok(
      !view.served.some(({ url }) => url.startsWith("https://example.com/")),
    );
  });

  it("stays on its own page and opens no window", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    const documents = view.documents.length;

    for (const { name, url, leave } of departures) {
      await run(view, leave, url);
      await waitFor(
        () => view.navigations.some((address) => address.startsWith(url)),
        {
          message: `NavigationStarting for ${name}`,
        },
      );
    }
    for (const { name, url, open } of openings) {
      await run(view, open, url);
      await waitFor(
        () => view.newWindows.some((window) => window.url === url),
        {
          message: `NewWindowRequested for ${name}`,
        },
      );
    }
    // Each was refused: the page is the same document, still answered by the host.
    await waitFor(() => view.page.context().pages().length === 1, {
      message: "the opened windows to close",
    });
    assert.deepEqual(
      view.newWindows.map((window) => window.handled),
      openings.map(() => true),
    );
    assert.equal(view.documents.length, documents);
    assert.equal(
      await run(view, () => location.href),
      "https://paneloom.example/index.html",
    );
    assert.deepEqual(program.engine.recorded("window_opened"), []);
    assert.equal(
      typeof (await run(view, () =>
        window.__paneloomPost('{"cmd":"window.is_maximized","args":{}}'),
      )),
      "string",
    );
  });

  it("loads the page again when its process crashes, ending the old page's shell", async () => {
    const program = await startProgram();
    const view = await program.page();
    await waitForPaneText(view, /\[ready\]/);
    const before = shellPids(program.prefix);
    assert.equal(before.length, 1, "one shell for the one pane");
    const documents = view.documents.length;

    program.engine.crashRenderer(view);
    await waitFor(
      () => program.engine.recorded("process_failed_raised").length === 1,
      {
        message: "ProcessFailed to be raised",
      },
    );
    assert.equal(
      program.engine.recorded("process_failed_raised")[0].failure,
      1 /* RENDER_PROCESS_EXITED */,
    );
    await waitFor(
      () =>
        view.documents
          .slice(documents)
          .some(
            (document) =>
              document.url === "https://paneloom.example/index.html",
          ),
      { timeout: 60000, message: "the page to load again" },
    );
    await waitForPaneText(view, /\[ready\]/);
    await waitForShellReplaced(program.prefix, before);
    assert.match(
      program.stderr,
      /the web view failed: the page's process ended/,
    );
  });
});

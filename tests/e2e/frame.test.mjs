// Moving, maximising and resizing the frameless window with the real pointer, under a window manager.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe } from "node:test";
import { it } from "./lib/journey.mjs";
import { startApp } from "./lib/app.mjs";
import * as x11 from "./lib/x11.mjs";
import { waitFor } from "./lib/wait.mjs";

describe("the window frame", () => {
  let app;
  let id;

  before(async () => {
    app = await startApp();
    [id] = await waitFor(() => x11.windowIds().length > 0 && x11.windowIds(), {
      message: "the window",
    });
    // A drag region of our own over the interface, with a button inside it, so the journey does not
    // depend on the title bar's layout.
    await app.run((attribute) => {
      const region = document.createElement("div");
      region.id = "e2e-drag";
      region.setAttribute(attribute, "");
      Object.assign(region.style, {
        position: "fixed",
        left: "300px",
        top: "200px",
        width: "300px",
        height: "150px",
        background: "#345",
        zIndex: 99999,
      });
      const button = document.createElement("button");
      button.textContent = "inside";
      Object.assign(button.style, {
        position: "absolute",
        left: "10px",
        top: "10px",
        width: "80px",
        height: "40px",
      });
      region.append(button);
      document.body.append(region);
    }, "data-drag-region");
  });

  after(async () => {
    await app.end();
    app.removeFolders();
  });

  const maximized = () =>
    app.call("window.is_maximized").then((answer) => answer.value);

  beforeEach(async () => {
    if (await maximized()) {
      await app.call("window.toggle_maximize");
      await waitFor(async () => !(await maximized()), {
        message: "the window to be restored",
      });
    }
  });

  it("moves when the bare drag region is dragged", async () => {
    const start = x11.geometry(id);
    x11.drag(start.x + 500, start.y + 300, 120, 70);
    const moved = await waitFor(
      () => {
        const now = x11.geometry(id);
        return now.x === start.x + 120 && now.y === start.y + 70 && now;
      },
      { message: "the window to follow the pointer" },
    );
    assert.equal(moved.width, 1000);
  });

  it("does not move for a press on an element inside the region", async () => {
    const start = x11.geometry(id);
    x11.drag(start.x + 340, start.y + 225, 120, 70);
    // The press reached the page: wait for the button's own mouseup before judging the window.
    await app.run(
      () =>
        new Promise((resolve) =>
          requestAnimationFrame(() => setTimeout(resolve, 200)),
        ),
    );
    assert.deepEqual(x11.geometry(id), start);
  });

  it("maximises on a double press of the region and restores on the next", async () => {
    const start = x11.geometry(id);
    x11.click(start.x + 500, start.y + 300, { count: 2 });
    await waitFor(async () => (await maximized()) && x11.isMaximized(id), {
      message: "the window to maximise",
    });
    const screen = x11.screenSize();
    const full = x11.geometry(id);
    assert.deepEqual([full.width, full.height], [screen.width, screen.height]);

    x11.click(full.x + 500, full.y + 300, { count: 2 });
    await waitFor(async () => !(await maximized()), {
      message: "the window to restore",
    });
    await waitFor(() => x11.geometry(id).width === 1000, {
      message: "the size from before",
    });
  });

  it("resizes at its corner and stops at its minimum size", async () => {
    const start = x11.geometry(id);
    x11.drag(start.x + start.width - 2, start.y + start.height - 2, 100, 60);
    await waitFor(
      () => {
        const now = x11.geometry(id);
        return (
          now.width === start.width + 100 && now.height === start.height + 60
        );
      },
      { message: "the window to grow with the corner" },
    );

    const grown = x11.geometry(id);
    x11.drag(grown.x + grown.width - 2, grown.y + grown.height - 2, -900, -700);
    const smallest = await waitFor(
      () => {
        const now = x11.geometry(id);
        return now.width < grown.width && now;
      },
      { message: "the window to shrink" },
    );
    assert.ok(
      smallest.width >= 480 && smallest.height >= 320,
      `${smallest.width} × ${smallest.height}`,
    );
    await waitFor(
      () => x11.geometry(id).width === 480 && x11.geometry(id).height === 320,
      { message: "the minimum size" },
    );
  });

  it("tells the page about every resize it listens for", async () => {
    await app.run(() => {
      window.e2eResizes = [];
      const deliver = window.__paneloomEvent;
      window.__paneloomEvent = (name, payload) => {
        if (name === "window.resized") window.e2eResizes.push(payload);
        deliver?.(name, payload);
      };
    });
    assert.equal(
      (await app.call("event.listen", { event: "window.resized" })).ok,
      true,
    );
    await app.call("window.toggle_maximize");
    const screen = x11.screenSize();
    await waitFor(
      () =>
        app
          .run(() => window.e2eResizes)
          .then((sizes) => sizes.some((size) => size.width === screen.width)),
      { message: "a resize notification with the maximised size" },
    );
    assert.deepEqual(
      await app.call("event.listen", { event: "window.moved" }),
      { ok: false, error: 'unknown event "window.moved"' },
    );
    await app.call("event.unlisten", { event: "window.resized" });
  });

  it("lets the zoom keys through to the page", async () => {
    await app.run(() => {
      window.e2eKeys = [];
      window.addEventListener(
        "keydown",
        (event) =>
          event.ctrlKey &&
          event.key !== "Control" &&
          window.e2eKeys.push(event.key),
        true,
      );
    });
    x11.key("ctrl+equal", "ctrl+minus", "ctrl+0");
    await waitFor(() => app.run(() => window.e2eKeys.length >= 3), {
      message: "the three keys in the page",
    });
    assert.deepEqual(await app.run(() => window.e2eKeys), ["=", "-", "0"]);
  });
});

describe("closing", () => {
  it("ends the process with exit code 0 when the page closes the window", async () => {
    const app = await startApp();
    try {
      assert.deepEqual(
        await app.call("window.close").catch(() => ({ ok: true, value: null })),
        { ok: true, value: null },
      );
    } catch {
      // The session may break as the window goes.
    }
    assert.equal(await app.waitForExit(), 0);
    assert.equal(x11.windowIds().length, 0);
    app.removeFolders();
  });
});

// Tabs in the real window: each starts 200 px wide whatever its title, and many shrink alike to 44 px,
// their close buttons inside them; then their area scrolls (wheel and thumb), the active tab is always
// in sight, and the buttons after the tabs and the window buttons stay on screen and take their clicks. The thumb is dragged through the X server, as a user drags it: the driver's own
// presses reach the page directly and would pass over the window's resize edges.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { Key, Origin } from "selenium-webdriver";
import { clickAt } from "./drag-page.mjs";
import { it } from "./lib/journey.mjs";
import { freshFolders, startApp } from "./lib/app.mjs";
import { waitFor } from "./lib/wait.mjs";
import * as x11 from "./lib/x11.mjs";

const TABS = 25;
const PATIENT_MS = 90000;

/** Starts the app on one tab of one pane per title, the last one active. */
async function startWithTabs(titles = Array.from({ length: TABS }, (_, i) => `tab ${i}`)) {
  const folders = freshFolders();
  const tabs = titles
    .map((title, i) => ({
      id: `tab-${i}`,
      title,
      activeLeafId: `0000000${String(i).padStart(2, "0")}-0000-4000-8000-000000000000`,
    }))
    .map((tab) => ({
      ...tab,
      tree: {
        kind: "leaf",
        id: tab.activeLeafId,
        profileId: "pwsh",
        title: tab.title,
      },
    }));
  mkdirSync(join(folders.config, "com.tavic.paneloom"), { recursive: true });
  writeFileSync(
    join(folders.config, "com.tavic.paneloom", "workspace.json"),
    JSON.stringify({ schemaVersion: 1, activeTabId: `tab-${titles.length - 1}`, tabs }),
  );
  const app = await startApp({ folders });
  await waitFor(
    () => app.run((n) => document.querySelectorAll(".tab").length === n, titles.length),
    {
      timeout: PATIENT_MS,
      message: "every tab",
    },
  );
  return app;
}

/** The title bar as drawn: each control's box, whether it is the topmost element at its centre. */
function strip(app) {
  return app.run(() => {
    const boxOf = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      const centre = { x: x + width / 2, y: y + height / 2 };
      const top = document.elementFromPoint(centre.x, centre.y);
      return {
        x,
        w: width,
        right: x + width,
        y,
        h: height,
        hit: top !== null && (top === element || element.contains(top)),
      };
    };
    const scroller = document.querySelector(".tab-scroll");
    const view = scroller.getBoundingClientRect();
    return {
      width: innerWidth,
      view: { left: view.left, right: view.right },
      scrollLeft: scroller.scrollLeft,
      tabs: [...document.querySelectorAll(".tab")].map((tab) => ({
        ...boxOf(tab),
        active: tab.classList.contains("active"),
      })),
      buttons: [".newtab", ".newtab.caret", ".newpane", ".wc", ".wc-close"].map((css) =>
        boxOf(document.querySelector(css)),
      ),
      thumb:
        document.querySelector(".tab-scroll-thumb") &&
        boxOf(document.querySelector(".tab-scroll-thumb")),
    };
  });
}

/** Each tab's box, its close button's box, and whether its title shows whole. */
function tabsAsDrawn(app) {
  return app.run(() => {
    const boxOf = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, w: width, h: height, right: x + width, bottom: y + height };
    };
    return {
      filler: boxOf(document.querySelector(".drag-fill")),
      tabs: [...document.querySelectorAll(".tab")].map((tab) => {
        const title = tab.querySelector(".tab-title");
        return {
          ...boxOf(tab),
          text: title.textContent,
          whole: title.scrollWidth <= title.clientWidth,
          active: tab.classList.contains("active"),
          close: boxOf(tab.querySelector(".tab-close")),
        };
      }),
    };
  });
}

const inSight = (view, box) => box.x >= view.left - 0.5 && box.right <= view.right + 0.5;

describe("the width of tabs in a 1000 px window", () => {
  it("a single tab of a fresh start is 200 px wide", async () => {
    const app = await startApp();
    try {
      const drawn = await waitFor(
        async () => {
          const now = await tabsAsDrawn(app);
          return now.tabs.length === 1 && now;
        },
        { timeout: PATIENT_MS, message: "the first tab" },
      );
      assert.ok(Math.abs(drawn.tabs[0].w - 200) < 0.5, `the tab is ${drawn.tabs[0].w} wide`);
    } finally {
      await app.endAndRemoveFolders();
    }
  });

  it("four tabs are equally wide, at most 200 px, and show their titles whole", async () => {
    const titles = ["build-server logs", "db", "editor", "x"];
    const app = await startWithTabs(titles);
    try {
      const drawn = await tabsAsDrawn(app);
      assert.deepEqual(
        drawn.tabs.map((tab) => tab.text),
        titles,
      );
      for (const tab of drawn.tabs) {
        assert.ok(
          Math.abs(tab.w - drawn.tabs[0].w) < 0.5,
          `tabs ${drawn.tabs.map((t) => t.w)} wide`,
        );
        assert.ok(tab.whole, `"${tab.text}" cut short in a tab ${tab.w} wide`);
      }
      const width = drawn.tabs[0].w;
      assert.ok(width <= 200.5, `tabs ${width} wide`);
      // Narrower than 200 only when nothing of the strip is left over for them.
      if (width < 199.5)
        assert.ok(drawn.filler.w < 1, `${drawn.filler.w} px of the strip left empty`);
      // Their close buttons stay inside them.
      for (const tab of drawn.tabs)
        assert.ok(
          tab.close.x >= tab.x && tab.close.right <= tab.right,
          `close ${JSON.stringify(tab)}`,
        );
    } finally {
      await app.endAndRemoveFolders();
    }
  });
});

describe("twenty-five tabs in a 1000 px window", () => {
  let app;
  before(async () => {
    app = await startWithTabs();
  });
  after(() => app.endAndRemoveFolders());

  it("shrinks the tabs to 44 px, keeps every button on screen and the active tab in sight", async () => {
    const drawn = await waitFor(
      async () => {
        const now = await strip(app);
        return inSight(now.view, now.tabs[TABS - 1]) && now;
      },
      { timeout: PATIENT_MS, message: "the last, active tab in sight" },
    );
    assert.equal(drawn.width, 1000);
    for (const tab of drawn.tabs) assert.ok(Math.abs(tab.w - 44) < 0.5, `a tab ${tab.w} wide`);
    for (const button of drawn.buttons) {
      assert.ok(
        button.right <= drawn.width + 0.5 && button.hit,
        `button ${JSON.stringify(button)}`,
      );
    }
    assert.ok(drawn.tabs[TABS - 1].active && drawn.tabs[TABS - 1].hit);
    assert.ok(!inSight(drawn.view, drawn.tabs[0]), "the first tab is scrolled away");
    assert.ok(drawn.thumb?.hit, "the scroll thumb shows");
  });

  it("scrolls with the wheel and with the thumb", async () => {
    const before = await strip(app);
    const over = {
      x: Math.round((before.view.left + before.view.right) / 2),
      y: 30,
    };
    await app.driver.actions().scroll(over.x, over.y, 0, -2000, Origin.VIEWPORT).perform();
    await waitFor(async () => (await strip(app)).scrollLeft === 0, {
      timeout: PATIENT_MS,
      message: "the wheel to scroll back to the first tab",
    });
    const [id] = await waitFor(() => x11.windowIds().length > 0 && x11.windowIds(), {
      message: "the window",
    });
    const window = x11.geometry(id);
    const atStart = async () => {
      const now = await strip(app);
      return now.scrollLeft === 0 && Math.abs(now.thumb.x - now.view.left) < 0.5 && now;
    };
    const start = await waitFor(atStart, {
      timeout: PATIENT_MS,
      message: "the thumb at the start",
    });
    // Every row of the thumb takes the press: none lies under the window's resize edge.
    for (let row = Math.floor(start.thumb.y); row < start.thumb.y + start.thumb.h; row++) {
      await app.run(() => {
        document.querySelector(".tab-scroll").scrollLeft = 0;
      });
      await waitFor(atStart, { timeout: PATIENT_MS, message: "the thumb back at the start" });
      const grip = Math.round(start.thumb.x + start.thumb.w / 2);
      x11.drag(window.x + grip, window.y + row, 150, 0);
      await waitFor(async () => (await strip(app)).scrollLeft > 100, {
        timeout: PATIENT_MS,
        message: `a drag of the thumb by its row ${row} to scroll the tabs`,
      });
      assert.deepEqual(x11.geometry(id), window, "the drag moved or resized the window");
    }
  });

  it("brings the active tab back into sight when it changes, and the new-tab button adds one in sight", async () => {
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.TAB).keyUp(Key.CONTROL).perform();
    await waitFor(
      async () => {
        const now = await strip(app);
        return now.tabs[0].active && inSight(now.view, now.tabs[0]);
      },
      {
        timeout: PATIENT_MS,
        message: "Ctrl+Tab to wrap to the first tab, in sight",
      },
    );
    const drawn = await strip(app);
    const newTab = drawn.buttons[0];
    await clickAt(app, { x: Math.round(newTab.x + newTab.w / 2), y: 25 });
    await waitFor(
      async () => {
        const now = await strip(app);
        const last = now.tabs[now.tabs.length - 1];
        return now.tabs.length === TABS + 1 && last.active && inSight(now.view, last);
      },
      { timeout: PATIENT_MS, message: "a new tab, active and in sight" },
    );
  });

  it("at 44 px a real click on the middle of a hovered inactive tab makes it active and closes nothing", async () => {
    const window = x11.mainWindowGeometry();
    const before = await waitFor(
      async () => {
        const now = await strip(app);
        return now.tabs.every((tab) => Math.abs(tab.w - 44) < 0.5) && now;
      },
      { timeout: PATIENT_MS, message: "every tab at 44 px" },
    );
    // Each click is counted once the page has handled it, so what it closed is known by then.
    await app.run(() => {
      window.tabClicks = 0;
      window.addEventListener("click", () => window.tabClicks++, true);
    });
    const inSightNow = before.tabs
      .map((tab, index) => ({ ...tab, index }))
      .filter((tab) => !tab.active && tab.hit && inSight(before.view, tab));
    // Several tabs, for the middle and the spots either side of it, where the icon was.
    const aims = [
      [inSightNow[0], 0.5],
      [inSightNow[1], 0.35],
      [inSightNow[2], 0.65],
    ];
    for (const [clicks, [tab, fx]] of aims.entries()) {
      const x = Math.round(tab.x + tab.w * fx);
      const y = Math.round(tab.y + tab.h / 2);
      x11.xdotool(["mousemove", String(window.x + x), String(window.y + y)]);
      const hovered = await waitFor(
        () =>
          app.run(
            (index, px, py) => {
              const element = document.querySelectorAll(".tab")[index];
              if (!element.matches(":hover")) return null;
              const top = document.elementFromPoint(px, py);
              const close = element.querySelector(".tab-close");
              return { onClose: close.contains(top), closeShown: close.offsetWidth > 0 };
            },
            tab.index,
            x,
            y,
          ),
        { timeout: PATIENT_MS, message: `the pointer over tab ${tab.index}` },
      );
      assert.deepEqual(hovered, { onClose: false, closeShown: false }, `tab ${tab.index} hovered`);
      x11.click(window.x + x, window.y + y);
      await waitFor(() => app.run((n) => window.tabClicks === n, clicks + 1), {
        timeout: PATIENT_MS,
        message: `the click on tab ${tab.index} to be handled`,
      });
      const now = await strip(app);
      assert.equal(now.tabs.length, before.tabs.length, `the click on tab ${tab.index} closed a tab`);
      assert.ok(now.tabs[tab.index].active, `the click left tab ${tab.index} inactive`);
    }
  });

  it("at 44 px the active tab's close button stays inside its tab and a real click on it closes that tab", async () => {
    const window = x11.mainWindowGeometry();
    const before = await waitFor(
      async () => {
        const now = await tabsAsDrawn(app);
        const active = now.tabs.find((tab) => tab.active);
        return active && Math.abs(active.w - 44) < 0.5 && now;
      },
      { timeout: PATIENT_MS, message: "the active tab at 44 px" },
    );
    const active = before.tabs.find((tab) => tab.active);
    const { close } = active;
    assert.ok(
      close.x >= active.x && close.right <= active.right && close.w > 0,
      `close button ${JSON.stringify(close)} outside its tab ${JSON.stringify(active)}`,
    );
    x11.click(
      window.x + Math.round(close.x + close.w / 2),
      window.y + Math.round(close.y + close.h / 2),
    );
    await waitFor(
      async () => {
        const now = await tabsAsDrawn(app);
        return (
          now.tabs.length === before.tabs.length - 1 &&
          !now.tabs.some((tab) => tab.text === active.text)
        );
      },
      { timeout: PATIENT_MS, message: `the click to close "${active.text}"` },
    );
  });
});

describe("ten tabs as the window narrows", () => {
  let app;
  before(async () => {
    app = await startWithTabs(Array.from({ length: 10 }, (_, i) => `terminal ${i}`));
  });
  after(() => app.endAndRemoveFolders());

  it("each tab shows a title of some letters or none, and its icon and close button inside it", async () => {
    const [id] = await waitFor(() => x11.windowIds().length > 0 && x11.windowIds(), {
      message: "the window",
    });
    const { height } = x11.geometry(id);
    const widths = new Set();
    for (let width = 1000; width >= 600; width -= 10) {
      x11.resize(id, width, height);
      const drawn = await waitFor(
        () =>
          app.run((w) => {
            if (innerWidth !== w) return null;
            const box = (element) => element.getBoundingClientRect();
            return [...document.querySelectorAll(".tab")].map((tab) => ({
              tab: box(tab),
              title: tab.querySelector(".tab-title").getBoundingClientRect().width,
              icon: box(tab.querySelector(".tab-icon")),
              close: box(tab.querySelector(".tab-close")),
            }));
          }, width),
        { timeout: PATIENT_MS, message: `the window ${width} px wide` },
      );
      for (const { tab, title, icon, close } of drawn) {
        widths.add(Math.round(tab.width));
        const where = `in a tab ${tab.width} px wide, window ${width}`;
        assert.ok(title === 0 || title >= 20, `a title ${title} px wide ${where}`);
        for (const [name, part] of [["icon", icon], ["close button", close]]) {
          if (part.width > 0)
            assert.ok(
              part.left >= tab.left - 0.5 && part.right <= tab.right + 0.5,
              `the ${name} outside its tab ${where}`,
            );
        }
      }
    }
    // The widths passed cover the ones where the title goes.
    assert.ok(
      [...widths].some((w) => w >= 72 && w < 92) && Math.min(...widths) < 72,
      `tabs ${[...widths].sort((a, b) => a - b)} wide`,
    );
  });
});

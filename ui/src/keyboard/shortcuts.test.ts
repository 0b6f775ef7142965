import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import { getSession } from "../terminal/sessionRegistry";
import { fakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { leaf, row, shape } from "../test/trees";
import { installShortcuts } from "./shortcuts";

vi.mock("../host", () => import("../test/fakeHost"));
vi.mock("../terminal/sessionRegistry", () => ({ getSession: vi.fn() }));

// The active pane P has a terminal whose selection and pastes the tests control and record.
let selection = "";
let pastes: string[] = [];
const clipboard = {
  text: "clip text",
  writes: [] as string[],
  async writeText(text: string) {
    clipboard.writes.push(text);
  },
  async readText() {
    return clipboard.text;
  },
};

let removeShortcuts = () => {};

beforeEach(() => {
  selection = "";
  pastes = [];
  clipboard.text = "clip text";
  clipboard.writes = [];
  // The host's clipboard: read by the window shell, written by the web view.
  fakeHost.reset();
  fakeHost.respond("clipboard.read_text", () => clipboard.readText());
  fakeHost.respond("clipboard.write_text", (args: Record<string, unknown>) =>
    clipboard.writeText(args.text as string),
  );
  vi.mocked(getSession).mockImplementation((paneId) =>
    paneId === "P"
      ? ({
          term: { getSelection: () => selection, paste: (text: string) => pastes.push(text) },
        } as unknown as ReturnType<typeof getSession>)
      : undefined,
  );
  // Tab A: P | Q side by side, P active. Tab B: the single pane R. A is the active tab.
  workspaceStore.setState({
    tabs: [
      { id: "A", title: "A", tree: row(leaf("P"), leaf("Q")), activeLeafId: "P" },
      { id: "B", title: "B", tree: leaf("R"), activeLeafId: "R" },
    ],
    activeTabId: "A",
  });
  uiStore.setState({ fontSize: 14, searchPaneId: null });
  removeShortcuts = installShortcuts();
});

afterEach(() => removeShortcuts());

interface Chord {
  code: string;
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  meta?: boolean;
  key?: string;
}

function press({ code, ctrl, shift, alt, meta, key }: Chord): KeyboardEvent {
  const event = new KeyboardEvent("keydown", {
    code,
    key: key ?? code,
    ctrlKey: !!ctrl,
    shiftKey: !!shift,
    altKey: !!alt,
    metaKey: !!meta,
    bubbles: true,
    cancelable: true,
  });
  window.dispatchEvent(event);
  return event;
}

/** Ids made during the test (new tabs and panes) read "new". */
const readable = (text: string) => text.replace(/[0-9a-f]{8}-[0-9a-f-]{27}/g, "new");

/** What a shortcut can change, in words a table can state. */
function observe(): string[] {
  const { tabs, activeTabId } = workspaceStore.getState();
  const active = tabs.find((tab) => tab.id === activeTabId);
  const { fontSize, searchPaneId } = uiStore.getState();
  return [
    `tabs ${tabs.length}`,
    `active tab ${tabs.findIndex((tab) => tab.id === activeTabId)}`,
    `layout ${active ? readable(shape(active.tree)) : "none"}`,
    `active pane ${readable(active?.activeLeafId ?? "none")}`,
    `font ${fontSize}`,
    `search ${searchPaneId}`,
    `copied ${clipboard.writes.join("|")}`,
    `pasted ${pastes.join("|")}`,
  ];
}

function changes(before: string[], after: string[]): string[] {
  return after.filter((line, i) => line !== before[i]);
}

// Each row: the chord, what changes, whether the key's default is prevented.
const cases: [string, Chord, string[], boolean][] = [
  [
    "Ctrl+Shift+T adds a tab",
    { code: "KeyT", ctrl: true, shift: true },
    ["tabs 3", "active tab 2", "layout new", "active pane new"],
    true,
  ],
  [
    "Ctrl+Shift+W closes the active pane",
    { code: "KeyW", ctrl: true, shift: true },
    ["layout Q", "active pane Q"],
    true,
  ],
  [
    "Ctrl+Tab activates the next tab",
    { code: "Tab", ctrl: true },
    ["active tab 1", "layout R", "active pane R"],
    true,
  ],
  [
    "Ctrl+Shift+Tab activates the previous tab (wrapping)",
    { code: "Tab", ctrl: true, shift: true },
    ["active tab 1", "layout R", "active pane R"],
    true,
  ],
  [
    "Alt+Shift+Minus splits downwards",
    { code: "Minus", alt: true, shift: true },
    ["layout row[column[P,new],Q]", "active pane new"],
    true,
  ],
  [
    "Ctrl+Alt+Shift+Minus still splits (Ctrl is not looked at)",
    { code: "Minus", ctrl: true, alt: true, shift: true },
    ["layout row[column[P,new],Q]", "active pane new"],
    true,
  ],
  [
    "Alt+Shift+Equal splits to the right",
    { code: "Equal", alt: true, shift: true },
    ["layout row[row[P,new],Q]", "active pane new"],
    true,
  ],
  [
    "Alt+Right moves to the right-hand pane",
    { code: "ArrowRight", alt: true },
    ["active pane Q"],
    true,
  ],
  [
    "Alt+Left with no pane there changes nothing but is taken",
    { code: "ArrowLeft", alt: true },
    [],
    true,
  ],
  ["Alt+Ctrl+Left does nothing", { code: "ArrowLeft", alt: true, ctrl: true }, [], false],
  ["Alt+Shift+Right does nothing", { code: "ArrowRight", alt: true, shift: true }, [], false],
  [
    "Ctrl+Shift+C without a selection does nothing",
    { code: "KeyC", ctrl: true, shift: true },
    [],
    false,
  ],
  [
    "Ctrl+Shift+V pastes the clipboard into the active terminal",
    { code: "KeyV", ctrl: true, shift: true },
    ["pasted clip text"],
    true,
  ],
  [
    "Ctrl+Shift+F opens the search bar on the active pane",
    { code: "KeyF", ctrl: true, shift: true },
    ["search P"],
    true,
  ],
  ["Ctrl+= enlarges the font", { code: "Equal", ctrl: true }, ["font 15"], true],
  [
    "Ctrl+Shift+= enlarges like Ctrl+=",
    { code: "Equal", ctrl: true, shift: true },
    ["font 15"],
    true,
  ],
  ["Ctrl+NumpadAdd enlarges", { code: "NumpadAdd", ctrl: true }, ["font 15"], true],
  ["Ctrl+Alt+= does nothing", { code: "Equal", ctrl: true, alt: true }, [], false],
  ["Ctrl+- makes the font smaller", { code: "Minus", ctrl: true }, ["font 13"], true],
  [
    "Ctrl+Shift+- makes the font smaller (the split needs Alt)",
    { code: "Minus", ctrl: true, shift: true },
    ["font 13"],
    true,
  ],
  [
    "Ctrl+NumpadSubtract makes it smaller",
    { code: "NumpadSubtract", ctrl: true },
    ["font 13"],
    true,
  ],
  ["Ctrl+Numpad0 resets the font", { code: "Numpad0", ctrl: true }, [], true],
  [
    "the meta key is never looked at",
    { code: "KeyT", ctrl: true, shift: true, meta: true },
    ["tabs 3", "active tab 2", "layout new", "active pane new"],
    true,
  ],
  [
    "keys are told by code, not by the layout's character",
    { code: "KeyT", key: "е", ctrl: true, shift: true },
    ["tabs 3", "active tab 2", "layout new", "active pane new"],
    true,
  ],
  [
    "a character on another key does not count",
    { code: "KeyY", key: "t", ctrl: true, shift: true },
    [],
    false,
  ],
  ["a plain key passes untouched", { code: "KeyT" }, [], false],
];

test.each(cases)("%s", async (_name, chord, expected, prevented) => {
  const before = observe();
  const event = press(chord);
  await flushPromises();
  expect(changes(before, observe())).toEqual(expected);
  expect(event.defaultPrevented).toBe(prevented);
});

describe("font size", () => {
  test.each([
    ["Ctrl+= from 13.5 gives 14.5", 13.5, { code: "Equal", ctrl: true }, 14.5],
    ["Ctrl+= at 32 stays at 32", 32, { code: "Equal", ctrl: true }, 32],
    ["Ctrl+- at 8 stays at 8", 8, { code: "Minus", ctrl: true }, 8],
    ["Ctrl+0 gives 14", 20, { code: "Digit0", ctrl: true }, 14],
  ] as [string, number, Chord, number][])("%s", (_name, start, chord, end) => {
    uiStore.setState({ fontSize: start });
    expect(press(chord).defaultPrevented).toBe(true);
    expect(uiStore.getState().fontSize).toBe(end);
  });
});

describe("copy and paste", () => {
  test("Ctrl+Shift+C copies the selection, which stays selected", async () => {
    selection = "ls -la";
    expect(press({ code: "KeyC", ctrl: true, shift: true }).defaultPrevented).toBe(true);
    await flushPromises();
    expect(clipboard.writes).toEqual(["ls -la"]);
    expect(selection).toBe("ls -la");
  });

  test("an empty clipboard pastes nothing, and the key is still taken", async () => {
    clipboard.text = "";
    expect(press({ code: "KeyV", ctrl: true, shift: true }).defaultPrevented).toBe(true);
    await flushPromises();
    expect(pastes).toEqual([]);
  });

  test("a refused clipboard read does nothing", async () => {
    clipboard.readText = async () => {
      throw new DOMException("denied", "NotAllowedError");
    };
    try {
      expect(press({ code: "KeyV", ctrl: true, shift: true }).defaultPrevented).toBe(true);
      await flushPromises();
      expect(pastes).toEqual([]);
    } finally {
      clipboard.readText = async () => clipboard.text;
    }
  });

  test("the paste goes to the terminal of the key press, even when the active pane changed", async () => {
    let answer: (text: string) => void = () => {};
    clipboard.readText = () => new Promise<string>((resolve) => (answer = resolve));
    try {
      press({ code: "KeyV", ctrl: true, shift: true });
      workspaceStore.getState().setActiveLeaf("A", "Q");
      answer("late");
      await flushPromises();
      expect(pastes).toEqual(["late"]);
    } finally {
      clipboard.readText = async () => clipboard.text;
    }
  });

  test("copy and paste do nothing for a pane without a terminal", async () => {
    workspaceStore.getState().setActiveLeaf("A", "Q");
    expect(press({ code: "KeyC", ctrl: true, shift: true }).defaultPrevented).toBe(false);
    expect(press({ code: "KeyV", ctrl: true, shift: true }).defaultPrevented).toBe(true);
    await flushPromises();
    expect(clipboard.writes).toEqual([]);
    expect(pastes).toEqual([]);
  });
});

test("with no tab left, Ctrl+Shift+F opens nothing and leaves the key alone", () => {
  workspaceStore.setState({ tabs: [], activeTabId: "" });
  expect(press({ code: "KeyF", ctrl: true, shift: true }).defaultPrevented).toBe(false);
  expect(uiStore.getState().searchPaneId).toBeNull();
});

test("Ctrl+Tab with one tab keeps that tab active", () => {
  workspaceStore.setState({
    tabs: [workspaceStore.getState().tabs[0]],
    activeTabId: "A",
  });
  press({ code: "Tab", ctrl: true });
  expect(workspaceStore.getState().activeTabId).toBe("A");
});

test("auto-repeated key-downs act like separate presses", () => {
  for (let i = 0; i < 3; i++) {
    window.dispatchEvent(
      new KeyboardEvent("keydown", {
        code: "Equal",
        ctrlKey: true,
        repeat: i > 0,
        cancelable: true,
      }),
    );
  }
  expect(uiStore.getState().fontSize).toBe(17);
});

test("a taken chord runs before a text field sees it and goes no further; other keys reach it", () => {
  const field = document.createElement("input");
  document.body.append(field);
  const seen: string[] = [];
  field.addEventListener("keydown", (event) => seen.push(event.code));
  try {
    field.dispatchEvent(
      new KeyboardEvent("keydown", {
        code: "KeyT",
        ctrlKey: true,
        shiftKey: true,
        bubbles: true,
        cancelable: true,
      }),
    );
    field.dispatchEvent(
      new KeyboardEvent("keydown", { code: "KeyA", bubbles: true, cancelable: true }),
    );
    expect(seen).toEqual(["KeyA"]);
    expect(workspaceStore.getState().tabs).toHaveLength(3);
  } finally {
    field.remove();
  }
});

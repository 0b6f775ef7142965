import { FitAddon } from "@xterm/addon-fit";
import { SearchAddon } from "@xterm/addon-search";
import { Terminal, type ITerminalAddon } from "@xterm/xterm";
import { fakeHost } from "../test/fakeHost";
import { uiStore } from "../model/uiStore";
import { createEmulator, hyperlinkHandler, openLinkOnPrimaryClick } from "./emulator";
import { installXtermStubs } from "./testSupport";

vi.mock("../host", () => import("../test/fakeHost"));

const linkAddons: { handler: (event: MouseEvent, uri: string) => void }[] = [];
vi.mock("@xterm/addon-web-links", () => ({
  WebLinksAddon: class {
    constructor(readonly handler: (event: MouseEvent, uri: string) => void) {
      linkAddons.push(this);
    }
    activate() {}
    dispose() {}
  },
}));

installXtermStubs();

interface NodeEvents {
  on(event: string, listener: (...args: unknown[]) => void): void;
  off(event: string, listener: (...args: unknown[]) => void): void;
}

beforeEach(() => fakeHost.reset());
afterEach(() => vi.restoreAllMocks());

it("loads_fit_search_and_web_links_in_that_order_before_opening", () => {
  const steps: string[] = [];
  vi.spyOn(Terminal.prototype, "loadAddon").mockImplementation(function (addon: ITerminalAddon) {
    steps.push(
      addon instanceof FitAddon ? "fit" : addon instanceof SearchAddon ? "search" : "web links",
    );
  });
  vi.spyOn(Terminal.prototype, "open").mockImplementation(() => void steps.push("open"));
  const { term } = createEmulator(document.createElement("div"), 14);
  expect(steps).toEqual(["fit", "search", "web links", "open"]);
  term.dispose();
});

it("the_web_links_opener_is_ours", () => {
  const { term } = createEmulator(document.createElement("div"), 14);
  expect(linkAddons.at(-1)?.handler).toBe(openLinkOnPrimaryClick);
  term.dispose();
});

it.each([
  [0, [{ url: "https://example.org/a?b=1" }]],
  [1, []],
  [2, []],
])("a_link_clicked_with_button_%i", (button, opened) => {
  openLinkOnPrimaryClick(new MouseEvent("click", { button }), "https://example.org/a?b=1");
  expect(fakeHost.calls("open_external").map((call) => call.args)).toEqual(opened);
});

it("a_refused_link_shows_nothing", async () => {
  fakeHost.fail("open_external", "only http(s) urls are allowed");
  // The test runner is Node: an unhandled rejection would be reported there.
  const node = (globalThis as unknown as { process: NodeEvents }).process;
  const unhandled = vi.fn();
  node.on("unhandledRejection", unhandled);
  openLinkOnPrimaryClick(new MouseEvent("click", { button: 0 }), "file:///etc/passwd");
  await new Promise((resolve) => setTimeout(resolve, 0));
  node.off("unhandledRejection", unhandled);
  expect(unhandled).not.toHaveBeenCalled();
  expect(fakeHost.calls("open_external")).toHaveLength(1);
});

describe("a link a program marked in its output", () => {
  beforeEach(() => uiStore.getState().closeLinkPrompt());

  it("asks in the interface's own prompt on a primary click, never the web view's confirm", () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const { term } = createEmulator(document.createElement("div"), 14);
    const handler = term.options.linkHandler;
    expect(handler).toBe(hyperlinkHandler);
    expect(handler?.allowNonHttpProtocols).toBeFalsy();
    handler!.activate(new MouseEvent("click", { button: 0 }), "https://example.org/x", {
      start: { x: 1, y: 1 },
      end: { x: 5, y: 1 },
    });
    expect(uiStore.getState().pendingLink).toBe("https://example.org/x");
    expect(confirm).not.toHaveBeenCalled();
    expect(fakeHost.calls("open_external")).toEqual([]);
    term.dispose();
  });

  it.each([1, 2])("does nothing when clicked with button %i", (button) => {
    hyperlinkHandler.activate(new MouseEvent("click", { button }), "https://example.org/x");
    expect(uiStore.getState().pendingLink).toBeNull();
  });
});

describe("the emulator's own style sheets", () => {
  it("are not written again when a resize gives them the text they hold, and take a new text", () => {
    const host = document.createElement("div");
    document.body.append(host);
    const { term, root } = createEmulator(host, 14);
    const sheets = [...root.querySelectorAll<HTMLStyleElement>(".terminal-emulator style")];
    expect(sheets.length).toBeGreaterThan(0);
    // A sheet given text again gets a new text node, which the engine parses anew.
    const texts = sheets.map((sheet) => sheet.firstChild);
    term.resize(100, 30);
    term.resize(90, 20);
    sheets.forEach((sheet, i) => expect(sheet.firstChild).toBe(texts[i]));
    term.options.fontSize = 21;
    expect(sheets.some((sheet) => sheet.textContent?.includes("font-size: 21px"))).toBe(true);
    term.dispose();
    host.remove();
  });
});

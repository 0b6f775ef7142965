// The terminal emulator of one pane: xterm.js with the fit, search and web-links add-ons.
import { FitAddon } from "@xterm/addon-fit";
import { SearchAddon } from "@xterm/addon-search";
import { WebLinksAddon } from "@xterm/addon-web-links";
import { Terminal } from "@xterm/xterm";
import xtermCss from "@xterm/xterm/css/xterm.css?raw";
import emulatorCss from "../styles/emulator.css?raw";
import { invoke } from "../host";
import { uiStore } from "../model/uiStore";
import { terminalOptions } from "./terminalTheme";

export interface Emulator {
  term: Terminal;
  fit: FitAddon;
  search: SearchAddon;
  /** The terminal's own tree, under the element it was created in. */
  root: ShadowRoot;
}

/** A detected web address goes to the user's browser, and only on a primary-button click. */
export function openLinkOnPrimaryClick(event: MouseEvent, uri: string): void {
  if (event.button !== 0) return;
  invoke("open_external", { url: uri }).catch(() => {});
}

/**
 * A link a program marked in its output (the hyperlink escape sequence) may show other text than the
 * address it leads to: a primary-button click asks the user first (the interface's own prompt, not
 * the web view's), and only then is it opened like a detected address. The emulator offers only
 * http(s) addresses as links; any other is no link at all.
 */
export const hyperlinkHandler = {
  activate(event: MouseEvent, text: string): void {
    if (event.button !== 0) return;
    uiStore.getState().askToOpenLink(text);
  },
  allowNonHttpProtocols: false,
};

const textContent = Object.getOwnPropertyDescriptor(Node.prototype, "textContent")!;

/**
 * The emulator writes its style sheets again at every resize, most often with the text they already
 * hold; the engine then parses them anew and restyles the whole terminal, some milliseconds each, so
 * a window resize with many panes froze the page. A sheet keeps its text when given the same again.
 */
function keepSameText(sheet: HTMLStyleElement): void {
  Object.defineProperty(sheet, "textContent", {
    configurable: true,
    get(this: Node) {
      return textContent.get!.call(this);
    },
    set(this: Node, text: string | null) {
      if (text !== textContent.get!.call(this)) textContent.set!.call(this, text);
    },
  });
}

/**
 * Creates the emulator, loads its add-ons (fit, search, web links, in this order) and opens it in a
 * shadow root of `host`. The emulator restyles itself through style sheets of its own at every resize
 * and font change; in the page's one tree each such change made the engine restyle every terminal,
 * so a change of all of them cost the square of their number. In its own tree it restyles only itself.
 */
export function createEmulator(host: HTMLElement, fontSize: number): Emulator {
  const root = host.attachShadow({ mode: "open" });
  const style = document.createElement("style");
  style.textContent = xtermCss + emulatorCss;
  const el = document.createElement("div");
  el.className = "terminal-emulator";
  root.append(style, el);
  const term = new Terminal({ ...terminalOptions(fontSize), linkHandler: hyperlinkHandler });
  const fit = new FitAddon();
  const search = new SearchAddon();
  term.loadAddon(fit);
  term.loadAddon(search);
  term.loadAddon(new WebLinksAddon(openLinkOnPrimaryClick));
  term.open(el);
  for (const sheet of el.querySelectorAll("style")) keepSameText(sheet);
  return { term, fit, search, root };
}

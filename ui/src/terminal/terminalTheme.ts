import type { ITerminalOptions, ITheme } from "@xterm/xterm";

/** The colours of every pane's terminal. */
export const terminalTheme: ITheme = {
  background: "#0C0C0C",
  foreground: "#CCCCCC",
  cursor: "#FFFFFF",
  cursorAccent: "#0C0C0C",
  selectionBackground: "#FFFFFF44",
  black: "#0C0C0C",
  red: "#C50F1F",
  green: "#13A10E",
  yellow: "#C19C00",
  blue: "#0037DA",
  magenta: "#881798",
  cyan: "#3A96DD",
  white: "#CCCCCC",
  brightBlack: "#767676",
  brightRed: "#E74856",
  brightGreen: "#16C60C",
  brightYellow: "#F9F1A5",
  brightBlue: "#3B78FF",
  brightMagenta: "#B4009E",
  brightCyan: "#61D6D6",
  brightWhite: "#F2F2F2",
};

export const terminalFontFamily =
  '"Cascadia Mono", "Cascadia Code", Consolas, "Courier New", monospace';

/**
 * The emulator options shared by every pane. No size is given: the emulator starts at 80 × 24 and the
 * first fit sets the real size. Marked hyperlinks get their handler where the emulator is made.
 */
export function terminalOptions(fontSize: number): ITerminalOptions {
  return {
    fontFamily: terminalFontFamily,
    fontSize,
    lineHeight: 1.2,
    cursorBlink: true,
    cursorStyle: "bar",
    scrollback: 5000,
    theme: terminalTheme,
    allowProposedApi: true,
  };
}

// The characters of the icon font (`--font-icon`) that the title bar's buttons show. Our own font
// (fonts/paneloom-icons.woff) draws exactly these, for machines without the Segoe icon fonts.
export const ICON_GLYPHS = {
  /** Close a tab; close the window. */
  close: "\uE8BB",
  newTab: "\uE710",
  pickProfile: "\uE70D",
  minimize: "\uE921",
  /** The window is not maximised. */
  maximize: "\uE922",
  /** The window is maximised. */
  restore: "\uE923",
} as const;

// Interface state that belongs to no single pane or tab: font size, search bar, context menu, About box.
import { createStore } from "zustand/vanilla";

export const FONT_SIZE_STORAGE_KEY = "paneloom.fontSize";
export const DEFAULT_FONT_SIZE = 14;
export const MIN_FONT_SIZE = 8;
export const MAX_FONT_SIZE = 32;

/** The stored font size when it is a finite number from 8 to 32, else 14. */
export function readFontSize(): number {
  let text: string | null;
  try {
    text = localStorage.getItem(FONT_SIZE_STORAGE_KEY);
  } catch {
    return DEFAULT_FONT_SIZE;
  }
  if (text === null) return DEFAULT_FONT_SIZE;
  const size = Number(text);
  return Number.isFinite(size) && size >= MIN_FONT_SIZE && size <= MAX_FONT_SIZE
    ? size
    : DEFAULT_FONT_SIZE;
}

export function writeFontSize(size: number): void {
  try {
    localStorage.setItem(FONT_SIZE_STORAGE_KEY, String(size));
  } catch {
    // The size still changes for the running page.
  }
}

export interface ContextMenuPosition {
  x: number;
  y: number;
}

export interface UiState {
  fontSize: number;
  searchPaneId: string | null;
  contextMenu: ContextMenuPosition | null;
  aboutOpen: boolean;
  /** Menus, popovers and dialogs on screen: while any is, the keys are theirs, not the workspace's. */
  openOverlays: number;
  /** A terminal hyperlink's address waiting for the user to confirm opening it. */
  pendingLink: string | null;
  openSearch(paneId: string): void;
  closeSearch(): void;
  bumpFontSize(delta: number): void;
  resetFontSize(): void;
  openContextMenu(position: ContextMenuPosition): void;
  closeContextMenu(): void;
  openAbout(): void;
  closeAbout(): void;
  overlayOpened(): void;
  overlayClosed(): void;
  askToOpenLink(url: string): void;
  closeLinkPrompt(): void;
}

export const uiStore = createStore<UiState>()((set, get) => ({
  fontSize: readFontSize(),
  searchPaneId: null,
  contextMenu: null,
  aboutOpen: false,
  openOverlays: 0,
  pendingLink: null,
  openSearch: (paneId) => set({ searchPaneId: paneId }),
  closeSearch: () => set({ searchPaneId: null }),
  bumpFontSize(delta) {
    const size = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, get().fontSize + delta));
    if (size === get().fontSize) return;
    writeFontSize(size);
    set({ fontSize: size });
  },
  resetFontSize() {
    writeFontSize(DEFAULT_FONT_SIZE);
    set({ fontSize: DEFAULT_FONT_SIZE });
  },
  openContextMenu: ({ x, y }) => set({ contextMenu: { x, y } }),
  closeContextMenu: () => set({ contextMenu: null }),
  openAbout: () => set({ aboutOpen: true }),
  closeAbout: () => set({ aboutOpen: false }),
  overlayOpened: () => set({ openOverlays: get().openOverlays + 1 }),
  overlayClosed: () => set({ openOverlays: Math.max(0, get().openOverlays - 1) }),
  askToOpenLink: (url) => set({ pendingLink: url }),
  closeLinkPrompt: () => set({ pendingLink: null }),
}));

/** Whether a menu, popover or dialog is on screen. */
export const overlayOpen = (): boolean => uiStore.getState().openOverlays > 0;

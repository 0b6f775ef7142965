// The interface's own context menu (language choice and About) for right-clicks outside the terminals.
import { languages, localeStore } from "../model/i18n/localeStore";
import { uiStore, type ContextMenuPosition } from "../model/uiStore";
import { useOverlay } from "./overlay";
import { useLocaleStore, useUiStore } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

/** The menu is assumed to be this large and kept this far from the right and bottom edges. */
export const MENU_ASSUMED_WIDTH = 160;
export const MENU_ASSUMED_HEIGHT = 260;
export const MENU_EDGE_MARGIN = 4;

/** Where the menu opened at the pointer stands; there is no lower bound. */
export function contextMenuPlacement(
  { x, y }: ContextMenuPosition,
  innerWidth: number,
  innerHeight: number,
): { left: number; top: number } {
  return {
    left: Math.min(x, innerWidth - MENU_ASSUMED_WIDTH - MENU_EDGE_MARGIN),
    top: Math.min(y, innerHeight - MENU_ASSUMED_HEIGHT - MENU_EDGE_MARGIN),
  };
}

/** The window's context-menu listener: the web view's own menu never shows outside the terminals. */
export function openAppContextMenu(event: MouseEvent): void {
  // A terminal area's right-click copies or pastes; it is handled there.
  if (event.target instanceof Element && event.target.closest(".terminal-host-wrap")) return;
  event.preventDefault();
  uiStore.getState().openContextMenu({ x: event.clientX, y: event.clientY });
}

const close = () => uiStore.getState().closeContextMenu();

export function AppContextMenu() {
  const position = useUiStore((s) => s.contextMenu);
  return position === null ? null : <OpenContextMenu position={position} />;
}

function OpenContextMenu({ position }: { position: ContextMenuPosition }) {
  const t = useTranslate();
  const locale = useLocaleStore((s) => s.locale);
  useOverlay(close);
  const { left, top } = contextMenuPlacement(position, window.innerWidth, window.innerHeight);

  return (
    <>
      <div
        className="ctx-backdrop"
        onPointerDown={close}
        onContextMenu={(event) => {
          // The window's listener then opens the menu again at the new pointer position.
          event.preventDefault();
          close();
        }}
      />
      <div className="ctx-menu" style={{ left, top }}>
        <div className="ctx-menu-label">{t("menu.language")}</div>
        {languages.map((language) => (
          <button
            type="button"
            key={language.id}
            className={language.id === locale ? "ctx-menu-checked" : undefined}
            onClick={() => {
              localeStore.getState().setLocale(language.id);
              close();
            }}
          >
            {language.label}
          </button>
        ))}
        <div className="ctx-menu-sep" />
        <button
          type="button"
          onClick={() => {
            uiStore.getState().openAbout();
            close();
          }}
        >
          {t("about.title")}
        </button>
      </div>
    </>
  );
}

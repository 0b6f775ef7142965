// Minimise, maximise-or-restore and close. The middle button follows the window's maximised state,
// which is asked again after every resize, whatever maximised or restored the window.
import { useEffect, useState, type MouseEvent } from "react";
import { getCurrentWindow } from "../host";
import { returnFocusSoon } from "../keyboard/paneFocus";
import { closeWindow } from "../model/windowClose";
import { ICON_GLYPHS } from "../styles/iconGlyphs";
import { useTranslate } from "./hooks/useTranslate";

const ignore = (): void => {};

/**
 * A window button takes no keyboard focus from its press: the keys stay where they were (the active
 * pane's terminal), and a later Enter or Space does not press the button again.
 */
const keepFocus = (event: MouseEvent) => event.preventDefault();

/** False until the window shell's first answer; a failed query keeps the last known state. */
function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let live = true;
    const appWindow = getCurrentWindow();
    const query = () =>
      appWindow.isMaximized().then((value) => {
        if (live) setMaximized(value);
      }, ignore);
    query();
    let unlisten: (() => void) | undefined;
    appWindow.onResized(query).then((stop) => {
      if (live) unlisten = stop;
      else stop();
    }, ignore);
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);
  return maximized;
}

export function WindowControls() {
  const t = useTranslate();
  const maximized = useMaximized();
  // A failed window operation shows nothing.
  const act = (operation: "minimize" | "toggleMaximize") => () => {
    getCurrentWindow()[operation]().catch(ignore);
    // Keys that had fallen to nothing go to the active pane, as after any other button.
    returnFocusSoon();
  };

  return (
    <div className="win-controls" onMouseDown={keepFocus}>
      <button type="button" className="wc" title={t("win.minimize")} onClick={act("minimize")}>
        {ICON_GLYPHS.minimize}
      </button>
      <button
        type="button"
        className="wc"
        title={t(maximized ? "win.restore" : "win.maximize")}
        onClick={act("toggleMaximize")}
      >
        {maximized ? ICON_GLYPHS.restore : ICON_GLYPHS.maximize}
      </button>
      <button type="button" className="wc wc-close" title={t("win.close")} onClick={closeWindow}>
        {ICON_GLYPHS.close}
      </button>
    </div>
  );
}

// The interface's root view: boots in a fixed order, draws every tab's layout, and owns what belongs to
// no single pane or tab (shortcuts, context menu, About box, session pruning, closing the window).
import { useEffect, useState } from "react";
import { getCurrentWindow } from "../host";
import { installFocusReturn } from "../keyboard/paneFocus";
import { installShortcuts } from "../keyboard/shortcuts";
import { leavesInOrder } from "../model/paneTree";
import { profileStore } from "../model/profileStore";
import { shellCatalog } from "../model/shellCatalog";
import { uiStore } from "../model/uiStore";
import { startAutosave } from "../model/settingsAutosave";
import { closeWindow } from "../model/windowClose";
import { workspaceStore, type WorkspaceTab } from "../model/workspaceStore";
import { installMiddleClickPasteGuard } from "../terminal/middleClickPaste";
import { setPaneRoomMeasure } from "../model/splitFloor";
import { applyFontSize, pruneSessions } from "../terminal/sessionRegistry";
import { AboutDialog } from "./AboutDialog";
import { LinkPrompt } from "./LinkPrompt";
import { AppContextMenu, openAppContextMenu } from "./AppContextMenu";
import { DragGhost } from "./DragGhost";
import { installMissingPointerDownRepair } from "./drag/missingPointerDown";
import { PaneTreeView } from "./PaneTreeView";
import { estimateTabRoom, measurePaneRoom } from "./paneRoom";
import { TitleBar } from "./TitleBar";
import { ViewBoundary } from "./ViewBoundary";
import { useUiStore, useWorkspaceStore } from "./hooks/stores";

/** Shells, then profiles (made from the shells when there are none), then the layout (using both). */
async function bootSequence(): Promise<void> {
  await shellCatalog.getState().load();
  await profileStore.getState().load();
  // Measured before the first drawing of the layout, when the groups take their sizes.
  await workspaceStore.getState().hydrate(() => estimateTabRoom(uiStore.getState().fontSize));
}

/** Splits measure the pane they halve against the floor; answers the way to stop. */
function installSplitFloor(): () => void {
  setPaneRoomMeasure(measurePaneRoom);
  return () => setPaneRoomMeasure(() => null);
}

/** The reactions and listeners that live as long as the page; answers the way to remove them. */
function installReactions(): () => void {
  const removers = [
    // The window goes with its last tab, once the layout without it has been written.
    workspaceStore.subscribe((state, previous) => {
      if (state.tabs.length === previous.tabs.length || state.tabs.length > 0) return;
      void closeWindow();
    }),
    uiStore.subscribe((state, previous) => {
      if (state.fontSize !== previous.fontSize) applyFontSize(state.fontSize);
    }),
    installSplitFloor(),
  ];
  // A close from outside the page (the system's close of the window) saves first, too.
  let live = true;
  let stopCloseRequests: (() => void) | undefined;
  getCurrentWindow()
    .onCloseRequested(() => void closeWindow())
    .then(
      (stop) => (live ? (stopCloseRequests = stop) : stop()),
      () => {},
    );
  window.addEventListener("contextmenu", openAppContextMenu);
  const removeShortcuts = installShortcuts();
  const removeFocusReturn = installFocusReturn();
  const removePointerDownRepair = installMissingPointerDownRepair();
  const removePasteGuard = installMiddleClickPasteGuard();
  return () => {
    live = false;
    stopCloseRequests?.();
    removePasteGuard();
    removePointerDownRepair();
    removeFocusReturn();
    removeShortcuts();
    window.removeEventListener("contextmenu", openAppContextMenu);
    for (const remove of removers) remove();
  };
}

function livePaneIds(tabs: readonly WorkspaceTab[]): Set<string> {
  return new Set(tabs.flatMap((tab) => leavesInOrder(tab.tree).map((leaf) => leaf.id)));
}

const closeAbout = () => uiStore.getState().closeAbout();

export function AppRoot() {
  const [booted, setBooted] = useState(false);
  const tabs = useWorkspaceStore((s) => s.tabs);
  const activeTabId = useWorkspaceStore((s) => s.activeTabId);
  const aboutOpen = useUiStore((s) => s.aboutOpen);

  useEffect(() => {
    // First, so that every later change is saved, the restored layout and made profiles included.
    startAutosave();
    const removeReactions = installReactions();
    let live = true;
    bootSequence().then(() => {
      if (live) setBooted(true);
    });
    return () => {
      live = false;
      removeReactions();
    };
  }, []);

  // After the redraw for a change of the tabs, once removed panes' views have let go of their terminals.
  useEffect(() => pruneSessions(livePaneIds(tabs)), [tabs]);

  return (
    <div className="app">
      <TitleBar />
      <div className="workspace">
        {booted &&
          tabs.map((tab) => {
            const active = tab.id === activeTabId;
            return (
              <div key={tab.id} className={active ? "pane-wrap" : "pane-wrap hidden"}>
                <ViewBoundary resetKey={tab.tree}>
                  <PaneTreeView
                    tabId={tab.id}
                    node={tab.tree}
                    activeLeafId={tab.activeLeafId}
                    tabActive={active}
                  />
                </ViewBoundary>
              </div>
            );
          })}
      </div>
      <DragGhost />
      <AppContextMenu />
      {aboutOpen && <AboutDialog onClose={closeAbout} />}
      <LinkPrompt />
    </div>
  );
}

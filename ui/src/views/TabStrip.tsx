// The strip of tabs in the title bar, the new-tab group with its profile menu, and the new-pane button.
// Its bare surface and the filler move the window (the window shell acts on the drag-region attribute).
import { useRef, useState, type DragEvent, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { findLeaf, leavesInOrder } from "../model/paneTree";
import { profileColor } from "../model/profileStore";
import { workspaceStore, type WorkspaceTab } from "../model/workspaceStore";
import { ICON_GLYPHS } from "../styles/iconGlyphs";
import { dragRegion } from "./dragRegion";
import { ProfileManager } from "./ProfileManager";
import { ProfileMenu } from "./ProfileMenu";
import { RenameField } from "./RenameField";
import { TabIcon } from "./TabIcon";
import { TabScroller } from "./TabScroller";
import { useProfileStore, useShellCatalog, useWorkspaceStore } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

/** The data type of a tab drag; not text, so a tab dropped on a field or a terminal types nothing. */
const TAB_DRAG_TYPE = "application/x-paneloom-tab";

const workspace = () => workspaceStore.getState();

/** The profile a tab's icon shows: that of its active pane, else of its first pane. */
function tabProfileId(tab: WorkspaceTab): string {
  return (findLeaf(tab.tree, tab.activeLeafId) ?? leavesInOrder(tab.tree)[0]).profileId;
}

/** The typed title trimmed, or the old one when nothing but blanks is left. */
export function committedTitle(typed: string, oldTitle: string): string {
  return typed.trim() || oldTitle;
}

function NewPaneIcon() {
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 16 16"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.3"
    >
      <rect x="1.5" y="2.5" width="5.5" height="11" rx="1" />
      <rect x="9" y="2.5" width="5.5" height="11" rx="1" strokeDasharray="1.6 1.4" />
      <path d="M11.75 6.2v3.6M9.95 8h3.6" strokeLinecap="round" />
    </svg>
  );
}

interface TabProps {
  tab: WorkspaceTab;
  /** Its icon's colour. */
  color: string;
  index: number;
  active: boolean;
  renaming: boolean;
  closeLabel: string;
  onStartRename(): void;
  onEndRename(): void;
  draggedIndex: { current: number | null };
}

function Tab({ tab, color, index, active, renaming, closeLabel, ...props }: TabProps) {
  const { onStartRename, onEndRename, draggedIndex } = props;

  const onPointerDown = (event: PointerEvent) => {
    if (event.button === 0) workspace().setActiveTab(tab.id);
    else if (event.button === 1) {
      // No autoscroll or paste on the middle button: it closes the tab.
      event.preventDefault();
      workspace().closeTab(tab.id);
    }
  };

  const commitRename = (typed: string) => {
    const current = workspace().tabs.find((t) => t.id === tab.id);
    workspace().renameTab(tab.id, committedTitle(typed, current?.title ?? tab.title));
  };

  const onDragStart = (event: DragEvent) => {
    draggedIndex.current = index;
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData(TAB_DRAG_TYPE, String(index));
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    const from = draggedIndex.current;
    draggedIndex.current = null;
    if (from !== null) workspace().moveTab(from, index);
  };

  return (
    <div
      className={active ? "tab active" : "tab"}
      draggable={!renaming}
      onPointerDown={onPointerDown}
      onDoubleClick={onStartRename}
      onDragStart={onDragStart}
      onDragOver={(event) => event.preventDefault()}
      onDrop={onDrop}
      // A drag that ends anywhere but on a tab moves nothing, now or at a later drop.
      onDragEnd={() => (draggedIndex.current = null)}
    >
      <TabIcon color={color} />
      {renaming ? (
        <RenameField
          className="tab-rename"
          title={tab.title}
          onCommit={commitRename}
          onDone={onEndRename}
        />
      ) : (
        <span className="tab-title">{tab.title}</span>
      )}
      <button
        type="button"
        className="tab-close"
        title={closeLabel}
        onClick={() => workspace().closeTab(tab.id)}
      >
        {ICON_GLYPHS.close}
      </button>
    </div>
  );
}

export function TabStrip() {
  const t = useTranslate();
  const tabs = useWorkspaceStore((s) => s.tabs);
  const activeTabId = useWorkspaceStore((s) => s.activeTabId);
  // The icons' colours.
  const profiles = useProfileStore((s) => s.profiles);
  const shells = useShellCatalog((s) => s.shells);
  const [menuOpen, setMenuOpen] = useState(false);
  const [managerOpen, setManagerOpen] = useState(false);
  const [renamingTabId, setRenamingTabId] = useState<string | null>(null);
  const draggedIndex = useRef<number | null>(null);
  const group = useRef<HTMLDivElement>(null);
  const toggle = useRef<HTMLButtonElement>(null);

  const addTabFor = (profileId: string) => {
    workspace().addTab(profileId);
    setMenuOpen(false);
  };

  const manageProfiles = () => {
    setManagerOpen(true);
    setMenuOpen(false);
  };

  return (
    <div className="tabstrip" {...dragRegion}>
      <TabScroller activeTabId={activeTabId} tabCount={tabs.length}>
        {tabs.map((tab, index) => (
          <Tab
            key={tab.id}
            tab={tab}
            color={profileColor(profiles, shells, tabProfileId(tab))}
            index={index}
            active={tab.id === activeTabId}
            renaming={tab.id === renamingTabId}
            closeLabel={t("tab.close")}
            onStartRename={() => setRenamingTabId(tab.id)}
            onEndRename={() => setRenamingTabId(null)}
            draggedIndex={draggedIndex}
          />
        ))}
      </TabScroller>
      <div className="newtab-group" ref={group}>
        <button
          type="button"
          className="newtab"
          title={t("tab.new")}
          onClick={() => workspace().addTab()}
        >
          {ICON_GLYPHS.newTab}
        </button>
        <button
          type="button"
          className="newtab caret"
          ref={toggle}
          title={t("tab.pickProfile")}
          onClick={() => setMenuOpen((open) => !open)}
        >
          {ICON_GLYPHS.pickProfile}
        </button>
        {menuOpen && (
          <ProfileMenu
            anchor={group}
            toggle={toggle}
            tabCount={tabs.length}
            onAddTab={addTabFor}
            onManage={manageProfiles}
            onClose={() => setMenuOpen(false)}
          />
        )}
      </div>
      <button
        type="button"
        className="newpane"
        title={t("tab.newPane")}
        onClick={() => workspace().splitActivePane("right")}
      >
        <NewPaneIcon />
      </button>
      <div className="drag-fill" {...dragRegion} />
      {managerOpen &&
        createPortal(<ProfileManager onClose={() => setManagerOpen(false)} />, document.body)}
    </div>
  );
}

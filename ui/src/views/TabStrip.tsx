// The strip of tabs in the title bar, the new-tab group with its profile menu, and the new-pane button.
// Its bare surface and the filler move the window (the window shell acts on the drag-region attribute).
import {
  useLayoutEffect,
  useRef,
  useState,
  type DragEvent,
  type KeyboardEvent,
  type PointerEvent,
  type RefObject,
} from "react";
import { createPortal } from "react-dom";
import { DRAG_REGION_ATTRIBUTE } from "../host";
import { useTranslate } from "../model/i18n/localeStore";
import { findLeaf, leavesInOrder } from "../model/paneTree";
import { profileColor, useProfileStore } from "../model/profileStore";
import { useShellCatalog } from "../model/shellCatalog";
import { useWorkspaceStore, workspaceStore, type WorkspaceTab } from "../model/workspaceStore";
import { ICON_GLYPHS } from "../styles/iconGlyphs";
import { ProfileManager } from "./ProfileManager";

/** Spread on an element whose bare surface moves the window. */
export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" };

/** The menu hangs this far below the top of the new-tab group. */
const MENU_OFFSET_PX = 34;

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

export function TabIcon({ color }: { color: string }) {
  return (
    <svg className="tab-icon" width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
      <rect x="1" y="1" width="14" height="14" rx="3" fill={color} />
      <path
        d="M4 4.3l3.6 3.7L4 11.7"
        fill="none"
        stroke="#fff"
        strokeWidth="1.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <line
        x1="8.2"
        y1="11.7"
        x2="12"
        y2="11.7"
        stroke="#fff"
        strokeWidth="1.5"
        strokeLinecap="round"
      />
    </svg>
  );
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

/** Where the menu stands: at the group's left edge, below its top; followed while the window resizes. */
function useMenuPosition(anchor: RefObject<HTMLElement | null>, open: boolean, tabCount: number) {
  const [position, setPosition] = useState({ left: 0, top: 0 });
  useLayoutEffect(() => {
    if (!open) return;
    const measure = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (rect) setPosition({ left: rect.left, top: rect.top + MENU_OFFSET_PX });
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [anchor, open, tabCount]);
  return position;
}

interface TabProps {
  tab: WorkspaceTab;
  index: number;
  active: boolean;
  renaming: boolean;
  closeLabel: string;
  onStartRename(): void;
  onEndRename(): void;
  draggedIndex: { current: number | null };
}

function Tab({ tab, index, active, renaming, closeLabel, ...props }: TabProps) {
  const { onStartRename, onEndRename, draggedIndex } = props;
  const cancelled = useRef(false);

  const onPointerDown = (event: PointerEvent) => {
    if (event.button === 0) workspace().setActiveTab(tab.id);
    else if (event.button === 1) {
      // No autoscroll or paste on the middle button: it closes the tab.
      event.preventDefault();
      workspace().closeTab(tab.id);
    }
  };

  const onRenameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") event.currentTarget.blur();
    else if (event.key === "Escape") {
      cancelled.current = true;
      onEndRename();
    }
  };

  const onRenameBlur = (typed: string) => {
    // Escape already ended renaming; the field losing the focus on its way out commits nothing.
    if (cancelled.current) return;
    const current = workspace().tabs.find((t) => t.id === tab.id);
    workspace().renameTab(tab.id, committedTitle(typed, current?.title ?? tab.title));
    onEndRename();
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
      onDoubleClick={() => {
        cancelled.current = false;
        onStartRename();
      }}
      onDragStart={onDragStart}
      onDragOver={(event) => event.preventDefault()}
      onDrop={onDrop}
      // A drag that ends anywhere but on a tab moves nothing, now or at a later drop.
      onDragEnd={() => (draggedIndex.current = null)}
    >
      <TabIcon color={profileColor(tabProfileId(tab))} />
      {renaming ? (
        <input
          className="tab-rename"
          autoFocus
          defaultValue={tab.title}
          onKeyDown={onRenameKey}
          onBlur={(event) => onRenameBlur(event.currentTarget.value)}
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
  const profiles = useProfileStore((s) => s.profiles);
  // Icon colours come from the catalogue: the strip is drawn again when it changes.
  useShellCatalog((s) => s.shells);
  const [menuOpen, setMenuOpen] = useState(false);
  const [managerOpen, setManagerOpen] = useState(false);
  const [renamingTabId, setRenamingTabId] = useState<string | null>(null);
  const draggedIndex = useRef<number | null>(null);
  const group = useRef<HTMLDivElement>(null);
  const menuPosition = useMenuPosition(group, menuOpen, tabs.length);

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
      {tabs.map((tab, index) => (
        <Tab
          key={tab.id}
          tab={tab}
          index={index}
          active={tab.id === activeTabId}
          renaming={tab.id === renamingTabId}
          closeLabel={t("tab.close")}
          onStartRename={() => setRenamingTabId(tab.id)}
          onEndRename={() => setRenamingTabId(null)}
          draggedIndex={draggedIndex}
        />
      ))}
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
          title={t("tab.pickProfile")}
          onClick={() => setMenuOpen((open) => !open)}
        >
          {ICON_GLYPHS.pickProfile}
        </button>
        {menuOpen &&
          // Outside the title bar, so that the menu floats and blurs over the workspace below.
          createPortal(
            <div
              className="newtab-menu"
              style={menuPosition}
              onPointerLeave={() => setMenuOpen(false)}
            >
              {profiles.map((profile) => (
                <button type="button" key={profile.id} onClick={() => addTabFor(profile.id)}>
                  <TabIcon color={profileColor(profile.id)} />
                  <span>{profile.name}</span>
                </button>
              ))}
              <button type="button" className="newtab-menu-manage" onClick={manageProfiles}>
                {t("tab.manageProfiles")}
              </button>
            </div>,
            document.body,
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

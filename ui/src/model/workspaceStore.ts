// The layout of the whole window: tabs in strip order, each with its pane tree and active pane.
import { createStore } from "zustand/vanilla";
import { roomForActivePane } from "./activePaneRoom";
import { modelHost } from "./hostPort";
import { randomUuid } from "./ids";
import {
  findLeaf,
  leavesInOrder,
  neighborLeaf,
  newLeaf,
  patchLeaf,
  removeLeaf,
  setSplitSizes,
  splitAtEdge,
  type Direction,
  type Edge,
  type LeafFields,
  type PaneLeaf,
} from "./paneTree";
import { profileNameOrId, profileStore, resolveDefaultProfileId } from "./profileStore";
import type { Profile } from "./profiles";
import { settingsBackup } from "./settingsBackup";
import { paneHasRoomToMove, paneHasRoomToSplit, type PaneRoom } from "./splitFloor";
import {
  isTablessWorkspace,
  parseWorkspace,
  type RestoredWorkspace,
  type WorkspaceTab,
} from "./workspaceFile";

export type { WorkspaceTab } from "./workspaceFile";

/** The per-pane overrides that the pane settings edit. */
export type PaneConfig = Pick<LeafFields, "cwd" | "startupCommand" | "clearAfterStartup" | "env">;

export interface WorkspaceState {
  tabs: WorkspaceTab[];
  /** The empty text when no tab is left. */
  activeTabId: string;
  /** Restart counter per pane id; a missing entry counts 0. Never saved. */
  paneEpoch: Readonly<Record<string, number>>;
  addTab(profileId?: string): void;
  closeTab(tabId: string): void;
  setActiveTab(tabId: string): void;
  activateRelative(delta: number): void;
  renameTab(tabId: string, title: string): void;
  moveTab(from: number, to: number): void;
  splitActivePane(edge: "right" | "bottom"): void;
  closeActivePane(): void;
  closePane(paneId: string): void;
  renamePane(paneId: string, title: string): void;
  setPaneProfile(paneId: string, profileId: string): void;
  setPaneConfig(paneId: string, members: PaneConfig): void;
  bumpPaneEpoch(paneId: string): void;
  moveLeaf(sourceId: string, targetId: string, edge: Edge): void;
  /** Whether `moveLeaf` with these would move the pane (both in one tab, both halves keep the floor). */
  canMoveLeaf(sourceId: string, targetId: string, edge: Edge): boolean;
  resizeSplit(tabId: string, splitId: string, sizes: [number, number]): void;
  setActiveLeaf(tabId: string, paneId: string): void;
  focusNeighborPane(direction: Direction): void;
  /**
   * Restores the layout from "workspace.json", or sets the default layout; never fails. A restored
   * tab whose active pane would be drawn below the floor in a tab of `tabRoom`'s size (null: not
   * known) gets the room for it from the splits above that pane.
   */
  hydrate(tabRoom?: () => PaneRoom | null): Promise<void>;
}

/**
 * The source pane when moving it to the target's edge is made in this tab: both panes are in it and
 * the target is not too small to halve (a move that would leave a pane too small keeps the tree).
 */
function movedLeaf(
  tab: WorkspaceTab,
  sourceId: string,
  targetId: string,
  edge: Edge,
): PaneLeaf | null {
  const source = findLeaf(tab.tree, sourceId);
  if (!source || !findLeaf(tab.tree, targetId)) return null;
  return paneHasRoomToMove(tab.tree, sourceId, targetId, edge) ? source : null;
}

/** A tab for the profile, titled (like its one pane) with its name among `profiles`, or its id. */
export function createTab(profileId: string, profiles: readonly Profile[]): WorkspaceTab {
  const title = profileNameOrId(profiles, profileId);
  const pane = newLeaf(profileId, title);
  return { id: randomUuid(), title, tree: pane, activeLeafId: pane.id };
}

/** The tab for a profile id (else the default one) from the profiles as the store holds them now. */
function tabForProfile(profileId?: string): WorkspaceTab {
  const { profiles, defaultProfileId } = profileStore.getState();
  return createTab(profileId ?? resolveDefaultProfileId(profiles, defaultProfileId), profiles);
}

function singleTabLayout(): RestoredWorkspace {
  const tab = tabForProfile();
  return { tabs: [tab], activeTabId: tab.id };
}

/** The tabs without the one at index, with the activation passed on when it was the active one. */
function withoutTab(
  tabs: readonly WorkspaceTab[],
  index: number,
  activeTabId: string,
): RestoredWorkspace {
  const rest = tabs.filter((_, i) => i !== index);
  if (tabs[index].id !== activeTabId) return { tabs: rest, activeTabId };
  const next = rest[index] ?? rest[index - 1];
  return { tabs: rest, activeTabId: next ? next.id : "" };
}

/** Patches the pane in every tab that holds it; always a new list, untouched tabs kept. */
function patchPaneEverywhere(tabs: readonly WorkspaceTab[], paneId: string, fields: LeafFields) {
  return tabs.map((tab) => {
    const tree = patchLeaf(tab.tree, paneId, fields);
    return tree === tab.tree ? tab : { ...tab, tree };
  });
}

/** The tab with its active pane given the floor's room in a tab of `room`'s size, where it lacks it. */
function withActivePaneRoom(tab: WorkspaceTab, room: PaneRoom): WorkspaceTab {
  const tree = roomForActivePane(tab.tree, tab.activeLeafId, room);
  return tree === tab.tree ? tab : { ...tab, tree };
}

let hydrated = false;

/** Kept by `hydrate` when the stored file could not be used; the autosave asks it before writing. */
export const workspaceBackup = settingsBackup("workspace");

/** True once `hydrate` has set the layout; until then nothing may be saved over the stored file. */
export function workspaceHydrated(): boolean {
  return hydrated;
}

export const workspaceStore = createStore<WorkspaceState>()((set, get) => ({
  // The placeholder until `hydrate`: no profile is known yet, so its profile is "pwsh".
  ...singleTabLayout(),
  paneEpoch: {},

  addTab(profileId) {
    const tab = tabForProfile(profileId);
    set({ tabs: [...get().tabs, tab], activeTabId: tab.id });
  },

  closeTab(tabId) {
    const { tabs, activeTabId } = get();
    const index = tabs.findIndex((tab) => tab.id === tabId);
    if (index < 0) return;
    set(withoutTab(tabs, index, activeTabId));
  },

  setActiveTab(tabId) {
    set({ activeTabId: tabId });
  },

  activateRelative(delta) {
    const { tabs, activeTabId } = get();
    const n = tabs.length;
    if (n === 0) return;
    const i = tabs.findIndex((tab) => tab.id === activeTabId);
    set({ activeTabId: tabs[(((i + delta) % n) + n) % n].id });
  },

  renameTab(tabId, title) {
    set({ tabs: get().tabs.map((tab) => (tab.id === tabId ? { ...tab, title } : tab)) });
  },

  moveTab(from, to) {
    const { tabs } = get();
    const n = tabs.length;
    if (from === to || from < 0 || to < 0 || from >= n || to >= n) return;
    const next = [...tabs];
    const [moved] = next.splice(from, 1);
    next.splice(to, 0, moved);
    set({ tabs: next });
  },

  splitActivePane(edge) {
    const { tabs, activeTabId } = get();
    set({
      tabs: tabs.map((tab) => {
        if (tab.id !== activeTabId) return tab;
        const active = findLeaf(tab.tree, tab.activeLeafId);
        // A pane too small to halve keeps the tree as it was.
        if (!active || !paneHasRoomToSplit(active.id, edge)) return tab;
        // The new pane takes the profile but none of the active pane's overrides or its title.
        const { profiles } = profileStore.getState();
        const pane = newLeaf(active.profileId, profileNameOrId(profiles, active.profileId));
        return {
          ...tab,
          tree: splitAtEdge(tab.tree, active.id, edge, pane),
          activeLeafId: pane.id,
        };
      }),
    });
  },

  closeActivePane() {
    const { tabs, activeTabId } = get();
    const tab = tabs.find((t) => t.id === activeTabId);
    if (tab) get().closePane(tab.activeLeafId);
  },

  closePane(paneId) {
    const { tabs, activeTabId } = get();
    const index = tabs.findIndex((tab) => findLeaf(tab.tree, paneId) !== null);
    if (index < 0) return;
    const tab = tabs[index];
    const tree = removeLeaf(tab.tree, paneId);
    if (tree === null) {
      set(withoutTab(tabs, index, activeTabId));
      return;
    }
    const activeLeafId = findLeaf(tree, tab.activeLeafId)
      ? tab.activeLeafId
      : leavesInOrder(tree)[0].id;
    set({ tabs: tabs.map((t, i) => (i === index ? { ...tab, tree, activeLeafId } : t)) });
  },

  renamePane(paneId, title) {
    set({ tabs: patchPaneEverywhere(get().tabs, paneId, { title }) });
  },

  setPaneProfile(paneId, profileId) {
    set({ tabs: patchPaneEverywhere(get().tabs, paneId, { profileId }) });
  },

  setPaneConfig(paneId, members) {
    set({ tabs: patchPaneEverywhere(get().tabs, paneId, members) });
  },

  bumpPaneEpoch(paneId) {
    const { paneEpoch } = get();
    const count = Object.hasOwn(paneEpoch, paneId) ? paneEpoch[paneId] : 0;
    set({ paneEpoch: { ...paneEpoch, [paneId]: count + 1 } });
  },

  moveLeaf(sourceId, targetId, edge) {
    if (sourceId === targetId) return;
    set({
      tabs: get().tabs.map((tab) => {
        const source = movedLeaf(tab, sourceId, targetId, edge);
        if (!source) return tab;
        // Both panes are in this tree, so removing the source leaves the target behind.
        const rest = removeLeaf(tab.tree, sourceId)!;
        return { ...tab, tree: splitAtEdge(rest, targetId, edge, source), activeLeafId: sourceId };
      }),
    });
  },

  canMoveLeaf(sourceId, targetId, edge) {
    return (
      sourceId !== targetId &&
      get().tabs.some((tab) => movedLeaf(tab, sourceId, targetId, edge) !== null)
    );
  },

  resizeSplit(tabId, splitId, sizes) {
    set({
      tabs: get().tabs.map((tab) => {
        if (tab.id !== tabId) return tab;
        const tree = setSplitSizes(tab.tree, splitId, sizes);
        return tree === tab.tree ? tab : { ...tab, tree };
      }),
    });
  },

  setActiveLeaf(tabId, paneId) {
    set({
      tabs: get().tabs.map((tab) =>
        tab.id === tabId && tab.activeLeafId !== paneId ? { ...tab, activeLeafId: paneId } : tab,
      ),
    });
  },

  focusNeighborPane(direction) {
    const { tabs, activeTabId } = get();
    const index = tabs.findIndex((tab) => tab.id === activeTabId);
    if (index < 0) return;
    const tab = tabs[index];
    const neighbor = neighborLeaf(tab.tree, tab.activeLeafId, direction);
    if (neighbor === null) return;
    set({ tabs: tabs.map((t, i) => (i === index ? { ...tab, activeLeafId: neighbor } : t)) });
  },

  async hydrate(tabRoom) {
    let restored: RestoredWorkspace | null = null;
    try {
      const text = await modelHost().readSettingsFile("workspace");
      // A missing or empty file holds nothing to keep.
      if (typeof text === "string" && text !== "") {
        const parsed = parseWorkspace(text);
        if (parsed.ok) restored = parsed.value;
        else console.warn("[Paneloom] workspace 還原失敗，改用預設版面：", parsed.error);
        if (restored === null && !isTablessWorkspace(text)) workspaceBackup.markUnusable();
      }
    } catch (error) {
      console.warn("[Paneloom] workspace 還原失敗，改用預設版面：", error);
      workspaceBackup.markUnusable();
    }
    hydrated = true;
    const room = restored && tabRoom?.();
    if (restored && room)
      restored = { ...restored, tabs: restored.tabs.map((tab) => withActivePaneRoom(tab, room)) };
    set(restored ?? singleTabLayout());
  },
}));

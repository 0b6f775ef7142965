// One tab's pane tree: a pane (header, terminal, search bar, drop zones) per leaf and a two-panel
// resizable group per split. Views are matched to their place in the tree, not to pane ids; the
// terminal view moves the pane's terminal into itself, so a reshaped tree restarts no shell.
import { useMemo } from "react";
import { Group, Panel, Separator, type Layout } from "react-resizable-panels";
import { MIN_PANEL_SHARE } from "../model/activePaneRoom";
import { resolvePaneSpawn } from "../model/paneSpawn";
import type { PaneLeaf, PaneNode, PaneSplit } from "../model/paneTree";
import { workspaceStore } from "../model/workspaceStore";
import { usePaneDragStore } from "./drag/paneDragStore";
import { splitSizesFromLayout } from "./drag/splitLayout";
import { DropOverlay } from "./DropOverlay";
import { PaneHeader } from "./PaneHeader";
import { SearchBar } from "./SearchBar";
import { TerminalView } from "./TerminalView";
import { ViewBoundary } from "./ViewBoundary";
import { useProfileStore, useShellCatalog, useUiStore, useWorkspaceStore } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

export interface PaneTreeViewProps {
  tabId: string;
  node: PaneNode;
  activeLeafId: string;
  tabActive: boolean;
}

/** No panel becomes smaller than this share of its group. */
const MIN_PANEL_SIZE = `${MIN_PANEL_SHARE}%`;

const NO_ENV: [] = [];

export function PaneTreeView({ node, ...rest }: PaneTreeViewProps) {
  if (node.kind === "leaf")
    return (
      <ViewBoundary resetKey={node} fallback={<FailedPane leafId={node.id} />}>
        <PaneLeafView leaf={node} {...rest} />
      </ViewBoundary>
    );
  // A new split (a move, a split of a pane) gets a group of its own, seeded with its sizes.
  return <PaneSplitView key={node.id} split={node} {...rest} />;
}

type PlaceProps = Omit<PaneTreeViewProps, "node">;

/** In the place of a pane that could not be drawn, which can still be closed; the others keep theirs. */
function FailedPane({ leafId }: { leafId: string }) {
  const t = useTranslate();
  return (
    <div className="pane view-failed">
      <div className="pane-header">
        <span className="pane-header-title">{t("pane.drawFailed")}</span>
        <button
          type="button"
          className="pane-header-btn"
          title={t("pane.close")}
          onClick={() => workspaceStore.getState().closePane(leafId)}
        >
          ×
        </button>
      </div>
    </div>
  );
}

function PaneLeafView({ leaf, tabId, activeLeafId, tabActive }: PlaceProps & { leaf: PaneLeaf }) {
  const profiles = useProfileStore((s) => s.profiles);
  const shells = useShellCatalog((s) => s.shells);
  // Worked out again only when what it depends on changes, so the terminal view is not redrawn
  // by unrelated changes of the layout.
  const spawn = useMemo(() => resolvePaneSpawn(leaf, profiles, shells), [leaf, profiles, shells]);
  const epoch = useWorkspaceStore((s) => s.paneEpoch[leaf.id] ?? 0);
  const searching = useUiStore((s) => s.searchPaneId === leaf.id);
  const dragSource = usePaneDragStore((s) => s.sourceLeafId);
  const focused = leaf.id === activeLeafId;

  return (
    <div
      className={focused ? "pane focused" : "pane"}
      onPointerDownCapture={() => workspaceStore.getState().setActiveLeaf(tabId, leaf.id)}
      onFocus={(event) => {
        // Whatever gives the pane's terminal the keys (a click, Tab, a restart) moves the ring to it.
        if (event.target.closest(".terminal-host"))
          workspaceStore.getState().setActiveLeaf(tabId, leaf.id);
      }}
    >
      <PaneHeader
        tabId={tabId}
        leafId={leaf.id}
        title={leaf.title}
        profileId={leaf.profileId}
        cwd={leaf.cwd ?? ""}
        startupCommand={leaf.startupCommand ?? ""}
        clearAfterStartup={leaf.clearAfterStartup ?? false}
        env={leaf.env ?? NO_ENV}
        focused={focused}
      />
      <div className="pane-body">
        <TerminalView
          paneId={leaf.id}
          spawn={spawn}
          epoch={epoch}
          active={tabActive}
          focused={focused}
        />
        {searching && <SearchBar paneId={leaf.id} />}
      </div>
      {dragSource !== null && dragSource !== leaf.id && <DropOverlay leafId={leaf.id} />}
    </div>
  );
}

function PaneSplitView({
  split,
  tabId,
  activeLeafId,
  tabActive,
}: PlaceProps & { split: PaneSplit }) {
  const [first, second] = split.children;
  const onLayoutChanged = (layout: Layout) => {
    const sizes = splitSizesFromLayout(layout, first.id, second.id);
    if (sizes) workspaceStore.getState().resizeSplit(tabId, split.id, sizes);
  };
  const place = { tabId, activeLeafId, tabActive };

  return (
    <Group
      id={split.id}
      orientation={split.direction === "row" ? "horizontal" : "vertical"}
      onLayoutChanged={onLayoutChanged}
    >
      <Panel
        key={first.id}
        id={first.id}
        defaultSize={`${split.sizes[0]}%`}
        minSize={MIN_PANEL_SIZE}
      >
        <PaneTreeView node={first} {...place} />
      </Panel>
      <Separator
        className={
          split.direction === "row" ? "resize-handle rh-vertical" : "resize-handle rh-horizontal"
        }
      />
      <Panel
        key={second.id}
        id={second.id}
        defaultSize={`${split.sizes[1]}%`}
        minSize={MIN_PANEL_SIZE}
      >
        <PaneTreeView node={second} {...place} />
      </Panel>
    </Group>
  );
}

// A pane's title bar: drag handle, rename on double-click, settings and close buttons.
import { useRef, useState, type PointerEvent } from "react";
import type { EnvMutation } from "../model/paneTree";
import { workspaceStore } from "../model/workspaceStore";
import { disposeSessionById } from "../terminal/sessionRegistry";
import { pressPaneHeader } from "./drag/paneDrag";
import { PaneSettingsPopover } from "./PaneSettingsPopover";
import { RenameField } from "./RenameField";
import { useTranslate } from "./hooks/useTranslate";

export interface PaneHeaderProps {
  tabId: string;
  leafId: string;
  title: string;
  profileId: string;
  cwd: string;
  startupCommand: string;
  clearAfterStartup: boolean;
  env: EnvMutation[];
  focused: boolean;
}

/** Presses on the header's controls must never start a drag of the pane. */
const keepFromHeader = (event: PointerEvent) => event.stopPropagation();

export function PaneHeader(props: PaneHeaderProps) {
  const { tabId, leafId, title, focused } = props;
  const t = useTranslate();
  const [renaming, setRenaming] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const header = useRef<HTMLDivElement>(null);

  const onPress = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || renaming) return;
    workspaceStore.getState().setActiveLeaf(tabId, leafId);
    pressPaneHeader(leafId, title, event.clientX, event.clientY);
  };

  /** A trimmed, non-empty, changed title is stored. */
  const commitRename = (typed: string) => {
    const next = typed.trim();
    if (next !== "" && next !== title) workspaceStore.getState().renamePane(leafId, next);
  };

  const restart = () => {
    disposeSessionById(leafId);
    workspaceStore.getState().bumpPaneEpoch(leafId);
    setSettingsOpen(false);
  };

  return (
    <>
      <div
        className={focused ? "pane-header focused" : "pane-header"}
        ref={header}
        title={t("pane.dragHint")}
        onPointerDown={onPress}
      >
        <svg className="pane-grip" width="10" height="14" viewBox="0 0 10 14" aria-hidden="true">
          {[2, 7, 12].flatMap((y) =>
            [2, 8].map((x) => (
              <circle key={`${x},${y}`} cx={x} cy={y} r="1.2" fill="currentColor" />
            )),
          )}
        </svg>
        {renaming ? (
          <RenameField
            className="pane-header-rename"
            title={title}
            onCommit={commitRename}
            onDone={() => setRenaming(false)}
            onPointerDown={keepFromHeader}
          />
        ) : (
          <span className="pane-header-title" onDoubleClick={() => setRenaming(true)}>
            {title}
          </span>
        )}
        <button
          className={settingsOpen ? "pane-header-btn on" : "pane-header-btn"}
          title={t("pane.settings")}
          onPointerDown={keepFromHeader}
          onClick={() => setSettingsOpen((open) => !open)}
        >
          <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
            {[2.5, 6, 9.5].map((x) => (
              <circle key={x} cx={x} cy="6" r="1.1" fill="currentColor" />
            ))}
          </svg>
        </button>
        <button
          className="pane-header-btn"
          title={t("pane.close")}
          onPointerDown={keepFromHeader}
          onClick={() => workspaceStore.getState().closePane(leafId)}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <path
              d="M1 1 L9 9 M9 1 L1 9"
              stroke="currentColor"
              strokeWidth="1.4"
              strokeLinecap="round"
              fill="none"
            />
          </svg>
        </button>
      </div>
      {settingsOpen && (
        <PaneSettingsPopover
          anchor={header}
          leafId={leafId}
          profileId={props.profileId}
          cwd={props.cwd}
          startupCommand={props.startupCommand}
          clearAfterStartup={props.clearAfterStartup}
          env={props.env}
          onClose={() => setSettingsOpen(false)}
          onRestart={restart}
        />
      )}
    </>
  );
}

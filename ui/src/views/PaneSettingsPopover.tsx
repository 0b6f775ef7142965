// One pane's own launch settings over its profile. Every edit goes into the workspace at once; only a
// new profile restarts the pane, the rest waits for the next restart. Drawn in the window's top layer,
// so that no pane or split clips it.
import { useRef, type PointerEvent, type RefObject } from "react";
import { createPortal } from "react-dom";
import type { EnvMutation } from "../model/paneTree";
import { workspaceStore, type PaneConfig } from "../model/workspaceStore";
import { EnvEditor } from "./EnvEditor";
import { useOverlay } from "./overlay";
import { useAnchoredPlacement } from "./useAnchoredPlacement";
import { useProfileStore } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

export interface PaneSettingsPopoverProps {
  /** The pane's header, which the popover hangs from. */
  anchor: RefObject<HTMLElement | null>;
  leafId: string;
  /** The pane's own values, never the profile's. */
  profileId: string;
  cwd: string;
  startupCommand: string;
  clearAfterStartup: boolean;
  env: EnvMutation[];
  onClose: () => void;
  onRestart: () => void;
}

const keepPress = (event: PointerEvent) => event.stopPropagation();

export function PaneSettingsPopover(props: PaneSettingsPopoverProps) {
  const { anchor, leafId, profileId, onClose, onRestart } = props;
  const t = useTranslate();
  const profiles = useProfileStore((s) => s.profiles);
  const profileKnown = profiles.some((profile) => profile.id === profileId);
  const configure = (members: PaneConfig) =>
    workspaceStore.getState().setPaneConfig(leafId, members);
  useOverlay(onClose);
  const popover = useRef<HTMLDivElement>(null);
  const placement = useAnchoredPlacement(anchor, popover);

  const chooseProfile = (chosen: string) => {
    workspaceStore.getState().setPaneProfile(leafId, chosen);
    onRestart();
  };

  // Presses still reach the pane through the portal (it becomes the active pane), not the page under it.
  return createPortal(
    <>
      {placement && (
        <div
          className="pane-config-backdrop"
          onPointerDown={(event) => {
            event.stopPropagation();
            onClose();
          }}
        />
      )}
      <div
        className="pane-config"
        ref={popover}
        style={placement ?? { visibility: "hidden" }}
        onPointerDown={keepPress}
      >
        <label className="pane-config-row">
          <span>{t("cfg.profile")}</span>
          <select value={profileId} onChange={(event) => chooseProfile(event.target.value)}>
            {!profileKnown && (
              <option value={profileId}>{t("cfg.profileMissing", { id: profileId })}</option>
            )}
            {profiles.map((profile) => (
              <option key={profile.id} value={profile.id}>
                {profile.name}
              </option>
            ))}
          </select>
        </label>
        <p className="pane-config-note">{t("cfg.overrideNote")}</p>
        <label className="pane-config-row">
          <span>{t("cfg.cwd")}</span>
          <input
            type="text"
            placeholder={t("cfg.cwdPlaceholderProfile")}
            defaultValue={props.cwd}
            onChange={(event) => configure({ cwd: event.target.value })}
          />
        </label>
        <label className="pane-config-row">
          <span>{t("cfg.startupCmd")}</span>
          <textarea
            rows={3}
            placeholder={t("cfg.startupCmdPlaceholder")}
            defaultValue={props.startupCommand}
            onChange={(event) => configure({ startupCommand: event.target.value })}
          />
        </label>
        <label className="pane-config-check">
          <input
            type="checkbox"
            defaultChecked={props.clearAfterStartup}
            onChange={(event) => configure({ clearAfterStartup: event.target.checked })}
          />
          {t("cfg.clearAfterStartup")}
        </label>
        <div className="pane-config-row">
          <span>{t("cfg.env")}</span>
          <EnvEditor value={props.env} onChange={(env) => configure({ env })} />
        </div>
        <div className="pane-config-foot">
          <span className="pane-config-hint">{t("cfg.applyHint")}</span>
          <button type="button" onClick={onRestart}>
            {t("cfg.restartPane")}
          </button>
        </div>
      </div>
    </>,
    document.body,
  );
}

// The dialog in which shell profiles are listed, edited, added, duplicated, deleted and one is made
// the default. Every edit goes into the profile store at once, which saves shortly after.
import { useRef, useState, type PointerEvent } from "react";
import { translate } from "../model/i18n/localeStore";
import { profileStore } from "../model/profileStore";
import type { Profile } from "../model/profiles";
import { shellCatalog } from "../model/shellCatalog";
import { EnvEditor } from "./EnvEditor";
import { useOverlay, useTakeFocus } from "./overlay";
import {
  argsFromField,
  argsToField,
  closeOnExitChoices,
  nameFromField,
  newProfile,
  selectionAfterRemove,
  shownProfile,
} from "./profileFields";
import { useProfileStore, useShellCatalog } from "./hooks/stores";
import { useTranslate } from "./hooks/useTranslate";

export interface ProfileManagerProps {
  onClose: () => void;
}

const keepPress = (event: PointerEvent) => event.stopPropagation();

export function ProfileManager({ onClose }: ProfileManagerProps) {
  const t = useTranslate();
  const profiles = useProfileStore((s) => s.profiles);
  const defaultProfileId = useProfileStore((s) => s.defaultProfileId);
  const [selectedId, setSelectedId] = useState(() => profileStore.getState().profiles[0]?.id ?? "");
  const shown = shownProfile(profiles, selectedId);
  const box = useRef<HTMLDivElement>(null);
  useOverlay(onClose);
  useTakeFocus(box);

  const add = () => {
    const profile = newProfile(shellCatalog.getState().shells, translate("pm.newProfile"));
    profileStore.getState().upsert(profile);
    setSelectedId(profile.id);
  };

  return (
    <div className="modal-backdrop" onPointerDown={onClose}>
      <div className="modal profile-manager" ref={box} tabIndex={-1} onPointerDown={keepPress}>
        <header className="modal-head">
          <span>{t("pm.title")}</span>
          <button type="button" className="modal-x" title={t("win.close")} onClick={onClose}>
            ×
          </button>
        </header>
        <div className="pm-body">
          <div className="pm-list">
            {profiles.map((profile) => (
              <button
                type="button"
                key={profile.id}
                className={profile === shown ? "pm-list-item active" : "pm-list-item"}
                onClick={() => setSelectedId(profile.id)}
              >
                <span className="pm-list-name">{profile.name}</span>
                {profile.id === defaultProfileId && (
                  <span className="pm-badge">{t("pm.default")}</span>
                )}
              </button>
            ))}
            <button type="button" className="pm-add" onClick={add}>
              {t("pm.add")}
            </button>
          </div>
          {shown && (
            <ProfileForm
              key={shown.id}
              profile={shown}
              isDefault={shown.id === defaultProfileId}
              canDelete={profiles.length > 1}
              onDeleted={(removedId) => setSelectedId(selectionAfterRemove(profiles, removedId))}
            />
          )}
        </div>
      </div>
    </div>
  );
}

interface ProfileFormProps {
  profile: Profile;
  isDefault: boolean;
  canDelete: boolean;
  onDeleted: (removedId: string) => void;
}

/** Built anew for every profile shown, so its fields start from that profile's stored values. */
function ProfileForm({ profile, isDefault, canDelete, onDeleted }: ProfileFormProps) {
  const t = useTranslate();
  const shells = useShellCatalog((s) => s.shells);
  const shellKnown = shells.some((shell) => shell.id === profile.shellId);
  const store = (fields: Partial<Profile>) =>
    profileStore.getState().upsert({ ...profile, ...fields });

  const remove = () => {
    profileStore.getState().remove(profile.id);
    onDeleted(profile.id);
  };

  return (
    <div className="pm-form">
      <label className="pane-config-row">
        <span>{t("pm.name")}</span>
        <input
          type="text"
          defaultValue={profile.name}
          onChange={(event) =>
            store({ name: nameFromField(event.target.value, translate("pm.unnamed")) })
          }
        />
      </label>
      <label className="pane-config-row">
        <span>{t("pm.baseShell")}</span>
        <select
          value={profile.shellId}
          onChange={(event) => store({ shellId: event.target.value })}
        >
          {!shellKnown && (
            <option value={profile.shellId}>
              {t("pm.shellUndetected", { id: profile.shellId })}
            </option>
          )}
          {shells.map((shell) => (
            <option key={shell.id} value={shell.id}>
              {shell.label}
            </option>
          ))}
        </select>
      </label>
      <label className="pane-config-row">
        <span>{t("pm.extraArgs")}</span>
        <input
          type="text"
          placeholder={t("pm.extraArgsPlaceholder")}
          defaultValue={argsToField(profile.args)}
          onChange={(event) => store({ args: argsFromField(event.target.value) })}
        />
      </label>
      <label className="pane-config-row">
        <span>{t("pm.cwd")}</span>
        <input
          type="text"
          placeholder={t("pm.cwdPlaceholder")}
          defaultValue={profile.cwd ?? ""}
          onChange={(event) => store({ cwd: event.target.value })}
        />
      </label>
      <label className="pane-config-row">
        <span>{t("pm.startupCmd")}</span>
        <textarea
          rows={3}
          placeholder={t("cfg.startupCmdPlaceholder")}
          defaultValue={profile.startupCommand ?? ""}
          onChange={(event) => store({ startupCommand: event.target.value })}
        />
      </label>
      <label className="pane-config-check">
        <input
          type="checkbox"
          defaultChecked={profile.clearAfterStartup ?? false}
          onChange={(event) => store({ clearAfterStartup: event.target.checked })}
        />
        {t("pm.clearAfterStartup")}
      </label>
      <div className="pane-config-row">
        <span>{t("pm.env")}</span>
        <EnvEditor value={profile.env ?? []} onChange={(env) => store({ env })} />
      </div>
      <label className="pane-config-row">
        <span>{t("pm.onExit")}</span>
        <select
          value={profile.closeOnExit ?? "onCleanExit"}
          onChange={(event) => store({ closeOnExit: event.target.value as Profile["closeOnExit"] })}
        >
          {closeOnExitChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {t(choice.labelKey)}
            </option>
          ))}
        </select>
      </label>
      <div className="pm-actions">
        <button
          type="button"
          disabled={isDefault}
          onClick={() => profileStore.getState().setDefault(profile.id)}
        >
          {t("pm.setDefault")}
        </button>
        <button type="button" onClick={() => profileStore.getState().duplicate(profile.id)}>
          {t("pm.duplicate")}
        </button>
        <button type="button" className="pm-danger" disabled={!canDelete} onClick={remove}>
          {t("pm.delete")}
        </button>
      </div>
    </div>
  );
}

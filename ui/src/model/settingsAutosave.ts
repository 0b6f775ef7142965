// The settings files the interface writes by itself: the layout 800 ms after the last change of the
// tabs or the active tab, the profiles 400 ms after the last change of the profiles or the default.
import { autosave } from "./autosave";
import { profileChangeIsSaved, profilesBackup, profileStore } from "./profileStore";
import { serializeProfiles } from "./profiles";
import { workspaceText } from "./workspaceFile";
import { workspaceBackup, workspaceHydrated, workspaceStore } from "./workspaceStore";

export const WORKSPACE_SAVE_DELAY_MS = 800;
export const PROFILES_SAVE_DELAY_MS = 400;

const workspaceSave = autosave(workspaceStore, {
  file: "workspace",
  delayMs: WORKSPACE_SAVE_DELAY_MS,
  backup: workspaceBackup,
  // Before `hydrate` has read the stored layout, the placeholder must not be written over it.
  changed: (state, previous) =>
    (state.tabs !== previous.tabs || state.activeTabId !== previous.activeTabId) &&
    workspaceHydrated(),
  text: ({ tabs, activeTabId }) => workspaceText(tabs, activeTabId),
});

const profilesSave = autosave(profileStore, {
  file: "profiles",
  delayMs: PROFILES_SAVE_DELAY_MS,
  backup: profilesBackup,
  // The store holds nothing else, so each of its changes is written, even a default set again.
  changed: () => profileChangeIsSaved(),
  text: ({ profiles, defaultProfileId }) => serializeProfiles(profiles, defaultProfileId),
});

/** Starts both saves (first, so that every later change is written); answers the way to stop them. */
export function startAutosave(): () => void {
  const stops = [workspaceSave.start(), profilesSave.start()];
  return () => stops.forEach((stop) => stop());
}

/** Writes a layout save that is still waiting; resolves once it has been answered. */
export function flushWorkspaceSave(): Promise<void> {
  return workspaceSave.flush();
}

/** Writes a profiles save that is still waiting; resolves once it has been answered. */
export function flushProfilesSave(): Promise<void> {
  return profilesSave.flush();
}

// The user's shell profiles and the default profile, loaded at boot; the autosave writes them back.
import { createStore } from "zustand/vanilla";
import { deepCopy } from "./deepCopy";
import { modelHost } from "./hostPort";
import { translate } from "./i18n/localeStore";
import { randomUuid } from "./ids";
import { parseProfiles, type Profile } from "./profiles";
import { settingsBackup } from "./settingsBackup";
import { shellById, shellCatalog, type ShellEntry } from "./shellCatalog";

export interface ProfileState {
  /** In the order they were added: the order of the menus and of the profile manager. */
  profiles: Profile[];
  /** Empty before loading. */
  defaultProfileId: string;
  load(): Promise<void>;
  upsert(profile: Profile): void;
  remove(profileId: string): void;
  duplicate(profileId: string): void;
  setDefault(profileId: string): void;
}

/** Kept by `load` when the stored file could not be used; the autosave asks it before writing. */
export const profilesBackup = settingsBackup("profiles");

// False while `load` sets what the file already holds: that is no change to write back.
let reading = false;

/** Whether the store's change of this moment is one to write to the file. */
export function profileChangeIsSaved(): boolean {
  return !reading;
}

/** One profile per catalogue shell, named after it. */
export function profilesFromShells(shells: readonly ShellEntry[]): Profile[] {
  return shells.map((shell) => ({ id: shell.id, name: shell.label, shellId: shell.id }));
}

async function readStoredProfiles(): Promise<{ profiles: Profile[]; defaultProfileId: string }> {
  const none = { profiles: [], defaultProfileId: "" };
  let text: unknown;
  try {
    text = await modelHost().readSettingsFile("profiles");
  } catch (error) {
    console.warn("[Paneloom] profiles 讀取失敗，改用偵測到的 shell：", error);
    profilesBackup.markUnusable();
    return none;
  }
  // A missing or empty file holds nothing to keep.
  if (typeof text !== "string" || text === "") return none;
  const parsed = parseProfiles(text);
  if (!parsed.ok) {
    console.warn("[Paneloom] profiles 讀取失敗，改用偵測到的 shell：", parsed.error);
    profilesBackup.markUnusable();
    return none;
  }
  // Another schema version, or no valid entry: the auto-made profiles will be saved over it.
  if (parsed.value.profiles.length === 0) profilesBackup.markUnusable();
  return parsed.value;
}

export const profileStore = createStore<ProfileState>()((set, get) => ({
  profiles: [],
  defaultProfileId: "",
  async load() {
    let { profiles, defaultProfileId } = await readStoredProfiles();
    if (profiles.length === 0) {
      profiles = profilesFromShells(shellCatalog.getState().shells);
      // Made here, so written; the file names the first as the default even when the store keeps
      // a stored default that names one of them.
      set({ profiles, defaultProfileId: profiles[0].id });
    }
    if (!profiles.some((profile) => profile.id === defaultProfileId)) {
      defaultProfileId = profiles[0].id;
    }
    // A repaired default reaches the file only with the next change.
    reading = true;
    try {
      set({ profiles, defaultProfileId });
    } finally {
      reading = false;
    }
  },
  upsert(profile) {
    const { profiles } = get();
    const next = profiles.some((p) => p.id === profile.id)
      ? profiles.map((p) => (p.id === profile.id ? profile : p))
      : [...profiles, profile];
    set({ profiles: next });
  },
  remove(profileId) {
    const { profiles, defaultProfileId } = get();
    // The last profile cannot be removed.
    if (profiles.length <= 1) return;
    const next = profiles.filter((p) => p.id !== profileId);
    // Removing every profile (duplicates of one id) would leave none: keep the list then.
    if (next.length === 0) return;
    const nextDefault = defaultProfileId === profileId ? next[0].id : defaultProfileId;
    set({ profiles: next, defaultProfileId: nextDefault });
  },
  duplicate(profileId) {
    const { profiles } = get();
    const original = findProfile(profiles, profileId);
    if (!original) return;
    // A copy of its own, lists included, so editing one profile never touches the other.
    const copy: Profile = {
      ...deepCopy(original),
      id: randomUuid(),
      name: translate("pm.copySuffix", { name: original.name }),
    };
    const next = [...profiles, copy];
    set({ profiles: next });
  },
  setDefault(profileId) {
    set({ defaultProfileId: profileId });
  },
}));

/** The first profile of that id in `profiles` (the store's), or null. */
export function findProfile(profiles: readonly Profile[], profileId: string): Profile | null {
  return profiles.find((p) => p.id === profileId) ?? null;
}

/** The profile id for new tabs: the default, else the first profile, else "pwsh". */
export function resolveDefaultProfileId(
  profiles: readonly Profile[],
  defaultProfileId: string,
): string {
  if (defaultProfileId !== "") return defaultProfileId;
  if (profiles.length > 0 && profiles[0].id !== "") return profiles[0].id;
  return "pwsh";
}

/** A profile's name (even an empty one), or the id itself when no profile has it. */
export function profileNameOrId(profiles: readonly Profile[], profileId: string): string {
  return findProfile(profiles, profileId)?.name ?? profileId;
}

/** The colour of the profile's shell, or of the shell of that id when no profile has it. */
export function profileColor(
  profiles: readonly Profile[],
  shells: readonly ShellEntry[],
  profileId: string,
): string {
  return shellById(shells, findProfile(profiles, profileId)?.shellId ?? profileId).color;
}

// Shell profiles and the text of "profiles.json".
import type { Checked, EnvMutation } from "./paneTree";
import { readFileJson, toFileText } from "./jsonText";

export type CloseOnExit = "onCleanExit" | "always" | "never";

/**
 * One shell profile. A profile read from the file is kept whole: members the system does not know
 * travel along at run time and are written back in their place.
 */
export interface Profile {
  id: string;
  name: string;
  shellId: string;
  args?: string[];
  cwd?: string;
  startupCommand?: string;
  clearAfterStartup?: boolean;
  env?: EnvMutation[];
  closeOnExit?: CloseOnExit;
}

export interface ProfilesDocument {
  schemaVersion: 1;
  defaultProfileId: string;
  profiles: Profile[];
}

/** What the profiles file yields: possibly no profiles and an empty default id. */
export interface StoredProfiles {
  profiles: Profile[];
  defaultProfileId: string;
}

export function isProfile(value: unknown): value is Profile {
  if (typeof value !== "object" || value === null) return false;
  const { id, name, shellId } = value as Record<string, unknown>;
  return typeof id === "string" && typeof name === "string" && typeof shellId === "string";
}

/**
 * Reads the file's text. Another schema version or a document without a profile list gives no
 * profiles; invalid JSON and a null document are failures.
 */
export function parseProfiles(text: string): Checked<StoredProfiles> {
  const json = readFileJson(text);
  if (!json.ok) return json;
  const value = json.value;
  if (value === null) return { ok: false, error: "profiles document is null" };
  const stored: StoredProfiles = { profiles: [], defaultProfileId: "" };
  if (typeof value !== "object") return { ok: true, value: stored };
  const doc = value as Record<string, unknown>;
  if (doc.schemaVersion !== 1 || !Array.isArray(doc.profiles)) return { ok: true, value: stored };
  stored.profiles = doc.profiles.filter(isProfile);
  if (typeof doc.defaultProfileId === "string") stored.defaultProfileId = doc.defaultProfileId;
  return { ok: true, value: stored };
}

export function serializeProfiles(profiles: readonly Profile[], defaultProfileId: string): string {
  const doc: ProfilesDocument = { schemaVersion: 1, defaultProfileId, profiles: [...profiles] };
  return toFileText(doc);
}

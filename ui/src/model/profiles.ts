// Shell profiles and the text of "profiles.json".
import { isEnvMutation, type Checked, type EnvMutation } from "./paneTree";
import { readFileJson, toFileText } from "./jsonText";

export type CloseOnExit = "onCleanExit" | "always" | "never";

/**
 * One shell profile. A profile read from the file is kept whole but for known members of the wrong
 * type: members the system does not know travel along at run time and are written back in their place.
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

const isText = (value: unknown) => typeof value === "string";
const CLOSE_ON_EXIT: readonly unknown[] = [
  "onCleanExit",
  "always",
  "never",
] satisfies CloseOnExit[];

/**
 * The known optional members as they may be stored: each gives the value to keep, or undefined to
 * drop the member, so that a hand-edited `"args": "-l"` does not start the shell with "-", "l".
 * A list keeps the entries that are of its kind.
 */
const OPTIONAL_MEMBERS: Record<
  keyof Omit<Profile, "id" | "name" | "shellId">,
  (value: unknown) => unknown
> = {
  args: (value) => (Array.isArray(value) ? value.filter(isText) : undefined),
  cwd: (value) => (isText(value) ? value : undefined),
  startupCommand: (value) => (isText(value) ? value : undefined),
  clearAfterStartup: (value) => (typeof value === "boolean" ? value : undefined),
  env: (value) => (Array.isArray(value) ? value.filter(isEnvMutation) : undefined),
  closeOnExit: (value) => (CLOSE_ON_EXIT.includes(value) ? value : undefined),
};

/** The stored profile in its member order, its known optional members of the wrong type left out. */
function withUsableMembers(stored: Profile): Profile {
  // A copy, not a rebuild: an own "__proto__" member stays a plain member.
  const kept: Record<string, unknown> = { ...stored };
  for (const [name, usable] of Object.entries(OPTIONAL_MEMBERS)) {
    if (!Object.hasOwn(kept, name)) continue;
    const value = usable(kept[name]);
    if (value === undefined) delete kept[name];
    else kept[name] = value;
  }
  return kept as unknown as Profile;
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
  stored.profiles = doc.profiles.filter(isProfile).map(withUsableMembers);
  if (typeof doc.defaultProfileId === "string") stored.defaultProfileId = doc.defaultProfileId;
  return { ok: true, value: stored };
}

export function serializeProfiles(profiles: readonly Profile[], defaultProfileId: string): string {
  const doc: ProfilesDocument = { schemaVersion: 1, defaultProfileId, profiles: [...profiles] };
  return toFileText(doc);
}

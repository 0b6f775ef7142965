// What a pane's terminal session starts with: its leaf's overrides over its profile over its shell.
import type { EnvMutation, PaneLeaf } from "./paneTree";
import { findProfile } from "./profileStore";
import type { Profile } from "./profiles";
import { shellById, type ShellEntry } from "./shellCatalog";

export interface PaneSpawn {
  /** The program, its arguments (the shell's own, then the profile's) and the shell id. */
  shell: ShellEntry;
  cwd: string | null;
  /** The profile's changes, then the pane's. */
  env: EnvMutation[];
  startupCommand: string | null;
  clearAfterStartup: boolean | null;
  /** The profile's setting; null means "onCleanExit". */
  closeOnExit: string | null;
}

/**
 * From the profiles and catalogue shells given (the stores' at the moment of the call); a running
 * session keeps what it started with.
 */
export function resolvePaneSpawn(
  leaf: PaneLeaf,
  profiles: readonly Profile[],
  shells: readonly ShellEntry[],
): PaneSpawn {
  const profile = findProfile(profiles, leaf.profileId);
  // A profile whose shell is missing here starts the first catalogue shell, with its own arguments.
  const entry = shellById(shells, profile ? profile.shellId : leaf.profileId);
  const extraArgs = profile?.args ?? [];
  const shell = extraArgs.length > 0 ? { ...entry, args: [...entry.args, ...extraArgs] } : entry;
  const cwd = leaf.cwd ? leaf.cwd : profile?.cwd ? profile.cwd : null;
  // An empty text in the leaf is an override too: it switches the profile's commands off.
  const startupCommand =
    leaf.startupCommand !== undefined ? leaf.startupCommand : (profile?.startupCommand ?? null);
  const clearAfterStartup =
    leaf.clearAfterStartup !== undefined
      ? leaf.clearAfterStartup
      : (profile?.clearAfterStartup ?? null);
  return {
    shell,
    cwd,
    env: [...(profile?.env ?? []), ...(leaf.env ?? [])],
    startupCommand,
    clearAfterStartup,
    closeOnExit: profile?.closeOnExit ?? null,
  };
}

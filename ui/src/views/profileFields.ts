// How the profile manager's fields map to a profile's members.
import { randomUuid } from "../model/ids";
import type { CloseOnExit, Profile } from "../model/profiles";
import type { ShellEntry } from "../model/shellCatalog";

/** The exit behaviours in the order offered, with their label keys. */
export const closeOnExitChoices: readonly { value: CloseOnExit; labelKey: string }[] = [
  { value: "onCleanExit", labelKey: "pm.closeClean" },
  { value: "always", labelKey: "pm.closeAlways" },
  { value: "never", labelKey: "pm.closeNever" },
];

/** An emptied name field stores the "untitled" text; the field itself stays empty. */
export function nameFromField(text: string, unnamed: string): string {
  return text === "" ? unnamed : text;
}

/** Extra arguments are split at every run of white space; there is no quoting. */
export function argsFromField(text: string): string[] {
  return text.split(/\s+/).filter((piece) => piece !== "");
}

export function argsToField(args: readonly string[] | undefined): string {
  return (args ?? []).join(" ");
}

/** The profile shown: the selected one, or the first when none has the selected id. */
export function shownProfile(
  profiles: readonly Profile[],
  selectedId: string,
): Profile | undefined {
  return profiles.find((profile) => profile.id === selectedId) ?? profiles[0];
}

/** Where the selection goes after a delete: the first profile, as the list stood, that is not the removed one. */
export function selectionAfterRemove(profiles: readonly Profile[], removedId: string): string {
  return profiles.find((profile) => profile.id !== removedId)?.id ?? "";
}

/** A profile made with the add button, on the first catalogue shell. */
export function newProfile(shells: readonly ShellEntry[], name: string): Profile {
  return { id: randomUuid(), name, shellId: shells[0]?.id ?? "pwsh" };
}

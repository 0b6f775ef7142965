// The stores as React hooks: a view selects one member per hook and redraws when that member changes.
import { useStore } from "zustand";
import { localeStore, type LocaleState } from "../../model/i18n/localeStore";
import { profileStore, type ProfileState } from "../../model/profileStore";
import { shellCatalog, type ShellCatalogState } from "../../model/shellCatalog";
import { uiStore, type UiState } from "../../model/uiStore";
import { workspaceStore, type WorkspaceState } from "../../model/workspaceStore";

export const useWorkspaceStore = <T>(selector: (s: WorkspaceState) => T): T =>
  useStore(workspaceStore, selector);

export const useProfileStore = <T>(selector: (s: ProfileState) => T): T =>
  useStore(profileStore, selector);

export const useShellCatalog = <T>(selector: (s: ShellCatalogState) => T): T =>
  useStore(shellCatalog, selector);

export const useUiStore = <T>(selector: (s: UiState) => T): T => useStore(uiStore, selector);

export const useLocaleStore = <T>(selector: (s: LocaleState) => T): T =>
  useStore(localeStore, selector);

// The launchable shells of this machine: the host's detection result, or a built-in fallback list.
import { createStore } from "zustand/vanilla";
import { modelHost } from "./hostPort";

/** The host's record of one detected shell. */
export interface ShellInfo {
  id: string;
  name: string;
  program: string;
  args: string[];
}

/** The interface's record of one launchable shell. */
export interface ShellEntry {
  id: string;
  label: string;
  command: string;
  args: string[];
  color: string;
}

const SHELL_COLORS: Readonly<Record<string, string>> = {
  pwsh: "#1b6ec2",
  powershell: "#124d80",
  cmd: "#3a3a3a",
  gitbash: "#e8532a",
  wsl: "#4c8b2b",
  bash: "#4c8b2b",
  zsh: "#c1651b",
  fish: "#7a5cc2",
};

/** The tab-icon colour of a shell id. */
export function shellColors(shellId: string): string {
  return Object.hasOwn(SHELL_COLORS, shellId) ? SHELL_COLORS[shellId] : "#5a5a5a";
}

export function fallbackShellsFor(userAgent: string): ShellEntry[] {
  if (userAgent.includes("Windows")) {
    return [
      // Windows PowerShell under the pwsh id: it is present on every Windows machine.
      {
        id: "pwsh",
        label: "PowerShell",
        command: "powershell.exe",
        args: ["-NoLogo"],
        color: shellColors("pwsh"),
      },
      {
        id: "cmd",
        label: "Command Prompt",
        command: "cmd.exe",
        args: [],
        color: shellColors("cmd"),
      },
    ];
  }
  return [
    { id: "bash", label: "bash", command: "bash", args: [], color: shellColors("bash") },
    { id: "zsh", label: "zsh", command: "zsh", args: [], color: shellColors("zsh") },
  ];
}

/** Chosen once, when the script loads. */
export const fallbackShells: readonly ShellEntry[] = fallbackShellsFor(navigator.userAgent);

export function shellEntryFromInfo(info: ShellInfo): ShellEntry {
  return {
    id: info.id,
    label: info.name,
    command: info.program,
    args: info.args,
    color: shellColors(info.id),
  };
}

export interface ShellCatalogState {
  /** Never empty: the fallback list until detection finds at least one shell. */
  shells: ShellEntry[];
  load(): Promise<void>;
}

export const shellCatalog = createStore<ShellCatalogState>()((set) => ({
  shells: [...fallbackShells],
  async load() {
    let detected: ShellInfo[];
    try {
      detected = await modelHost().detectShells();
    } catch (error) {
      console.warn("[Paneloom] shell 偵測失敗，沿用後備清單：", error);
      return;
    }
    if (Array.isArray(detected) && detected.length > 0) {
      set({ shells: detected.map(shellEntryFromInfo) });
    }
  },
}));

/** The shell of that id among `shells` (the catalogue's), else the first of them. */
export function shellById(shells: readonly ShellEntry[], shellId: string): ShellEntry {
  return shells.find((shell) => shell.id === shellId) ?? shells[0];
}

// What the model asks of the window shell. The model never reaches the shell itself: the wiring
// hands it a host at start (the page's real one, or a test's fake).
import type { ShellInfo } from "./shellCatalog";

export type SettingsFile = "profiles" | "workspace";

export interface ModelHost {
  /** The shells found on this machine, in the host's order. */
  detectShells(): Promise<ShellInfo[]>;
  /** The file's text; null when there is no file. */
  readSettingsFile(file: SettingsFile): Promise<string | null>;
  /** Replaces the file's text as a whole; rejects with the host's error text. */
  writeSettingsFile(file: SettingsFile, contents: string): Promise<void>;
  /** Copies the file beside itself; resolves with the copy's name, or null when there is no file. */
  backupSettingsFile(file: SettingsFile): Promise<string | null>;
  closeWindow(): Promise<void>;
}

let connected: ModelHost | null = null;

/** Hands the model the host it talks to from now on. */
export function connectModelHost(host: ModelHost): void {
  connected = host;
}

/** The host handed in; asking before one was is a fault of the wiring, and throws. */
export function modelHost(): ModelHost {
  if (connected === null) throw new Error("the model has no host: connectModelHost was not called");
  return connected;
}

import type { ModelHost } from "../model/hostPort";
import { modelHostOver } from "./modelCommands";

const calls: [string, Record<string, unknown> | undefined][] = [];
const closeWindow = vi.fn(async () => {});
const host = modelHostOver(async (cmd, args) => {
  calls.push([cmd, args]);
  return undefined as never;
}, closeWindow);

beforeEach(() => {
  calls.length = 0;
  closeWindow.mockClear();
});

test.each<[string, (host: ModelHost) => Promise<unknown>, string, Record<string, unknown>]>([
  ["detecting the shells", (h) => h.detectShells(), "detect_shells", {}],
  ["reading the profiles", (h) => h.readSettingsFile("profiles"), "load_profiles", {}],
  ["reading the layout", (h) => h.readSettingsFile("workspace"), "load_workspace", {}],
  [
    "writing the profiles",
    (h) => h.writeSettingsFile("profiles", "{}\n"),
    "save_profiles",
    { contents: "{}\n" },
  ],
  [
    "writing the layout",
    (h) => h.writeSettingsFile("workspace", "[]\n"),
    "save_workspace",
    { contents: "[]\n" },
  ],
  [
    "copying a settings file",
    (h) => h.backupSettingsFile("workspace"),
    "backup_settings_file",
    { file: "workspace" },
  ],
])("%s is the command the host answers", async (_, call, cmd, args) => {
  await call(host);
  expect(calls).toEqual([[cmd, args]]);
});

test("the_window_s_close_is_the_window_operation_not_a_command", async () => {
  await host.closeWindow();
  expect(closeWindow).toHaveBeenCalledTimes(1);
  expect(calls).toEqual([]);
});

import { leaf } from "../test/trees";
import type { PaneLeaf } from "./paneTree";
import type { Profile } from "./profiles";
import { profileStore } from "./profileStore";
import { resolvePaneSpawn as resolveWith } from "./paneSpawn";
import { shellCatalog } from "./shellCatalog";

const pwsh = {
  id: "pwsh",
  label: "PowerShell",
  command: "pwsh.exe",
  args: ["-NoLogo"],
  color: "#1b6ec2",
};
const cmd = { id: "cmd", label: "Command Prompt", command: "cmd.exe", args: [], color: "#3a3a3a" };

const profiles: Profile[] = [
  {
    id: "dev",
    name: "Dev",
    shellId: "pwsh",
    args: ["-l"],
    cwd: "/profile",
    startupCommand: "npm run dev",
    clearAfterStartup: true,
    env: [{ op: "set", key: "A", value: "profile" }],
    closeOnExit: "never",
  },
  { id: "plain", name: "Plain", shellId: "cmd", args: [] },
  { id: "missing-shell", name: "Fish", shellId: "fish", args: ["-i"] },
];

const resolvePaneSpawn = (pane: PaneLeaf) => resolveWith(pane, profiles, [pwsh, cmd]);

test("only_the_profiles_and_shells_given_count_not_the_stores", () => {
  shellCatalog.setState({ shells: [cmd] });
  profileStore.setState({ profiles: [{ id: "dev", name: "Other", shellId: "cmd", args: [] }] });
  expect(resolvePaneSpawn(leaf("L", { profileId: "dev" })).shell).toEqual({
    ...pwsh,
    args: ["-NoLogo", "-l"],
  });
  expect(resolveWith(leaf("L", { profileId: "dev" }), [], [cmd, pwsh]).shell).toBe(cmd);
});

test("a_pane_without_overrides_takes_everything_from_its_profile", () => {
  expect(resolvePaneSpawn(leaf("L", { profileId: "dev" }))).toEqual({
    shell: { ...pwsh, args: ["-NoLogo", "-l"] },
    cwd: "/profile",
    env: [{ op: "set", key: "A", value: "profile" }],
    startupCommand: "npm run dev",
    clearAfterStartup: true,
    closeOnExit: "never",
  });
});

test.each<[string, Partial<PaneLeaf>, Partial<ReturnType<typeof resolveWith>>]>([
  ["an empty cwd falls back to the profile's", { cwd: "" }, { cwd: "/profile" }],
  ["a cwd of its own wins", { cwd: "/pane" }, { cwd: "/pane" }],
  [
    "an empty startup text switches the commands off",
    { startupCommand: "" },
    { startupCommand: "" },
  ],
  ["a startup text of its own wins", { startupCommand: "ls" }, { startupCommand: "ls" }],
  [
    "a false clear wins over the profile's true",
    { clearAfterStartup: false },
    { clearAfterStartup: false },
  ],
  [
    "the pane's env comes after the profile's",
    { env: [{ op: "unset", key: "A" }] },
    {
      env: [
        { op: "set", key: "A", value: "profile" },
        { op: "unset", key: "A" },
      ],
    },
  ],
])("%s", (_, overrides, expected) => {
  expect(resolvePaneSpawn(leaf("L", { profileId: "dev", ...overrides }))).toMatchObject(expected);
});

test("a_profile_without_extra_args_uses_the_catalogue_entry_itself", () => {
  expect(resolvePaneSpawn(leaf("L", { profileId: "plain" })).shell).toBe(cmd);
});

test("the_env_list_is_new_and_the_entry_s_args_are_not_changed", () => {
  const spawn = resolvePaneSpawn(leaf("L", { profileId: "dev" }));
  expect(spawn.env).not.toBe(profiles[0].env);
  expect(pwsh.args).toEqual(["-NoLogo"]);
});

test.each<[string, string, object]>([
  [
    "a deleted profile whose id is no shell starts the first shell bare",
    "gone",
    {
      shell: pwsh,
      cwd: null,
      env: [],
      startupCommand: null,
      clearAfterStartup: null,
      closeOnExit: null,
    },
  ],
  [
    "a deleted profile whose id is a shell id starts that shell",
    "cmd",
    { shell: cmd, closeOnExit: null },
  ],
  [
    "a profile on a missing shell starts the first with its own args",
    "missing-shell",
    { shell: { ...pwsh, args: ["-NoLogo", "-i"] } },
  ],
])("%s", (_, profileId, expected) => {
  expect(resolvePaneSpawn(leaf("L", { profileId }))).toMatchObject(expected);
});

import { cleanup, fireEvent, render } from "@testing-library/react";
import { localeStore } from "../model/i18n/localeStore";
import { profileStore } from "../model/profileStore";
import type { Profile } from "../model/profiles";
import { shellCatalog, type ShellEntry } from "../model/shellCatalog";
import { fakeHost } from "../test/fakeHost";
import { ProfileManager } from "./ProfileManager";

vi.mock("../host", () => import("../test/fakeHost"));

const shells: ShellEntry[] = [
  { id: "bash", label: "bash", command: "/bin/bash", args: [], color: "#4c8b2b" },
  { id: "zsh", label: "zsh", command: "/bin/zsh", args: [], color: "#c1651b" },
];

const bash: Profile = { id: "p1", name: "Bash", shellId: "bash" };
const zsh = {
  id: "p2",
  name: "Zsh",
  shellId: "zsh",
  args: ["-l", "-i"],
  cwd: "/work",
  closeOnExit: "never",
  custom: { kept: true },
} as Profile;
const fish: Profile = { id: "p3", name: "Fish", shellId: "fish", startupCommand: "ls" };

function stored(id: string): Profile | undefined {
  return profileStore.getState().profiles.find((p) => p.id === id);
}

function setup(profiles: Profile[] = [bash, zsh, fish], defaultProfileId = "p1") {
  profileStore.setState({ profiles, defaultProfileId });
  const onClose = vi.fn();
  const view = render(<ProfileManager onClose={onClose} />);
  const q = <T extends Element>(selector: string) => view.container.querySelector(selector) as T;
  const rows = () => [...view.container.querySelectorAll(".pm-form .pane-config-row")];
  const field = <T extends Element>(row: number, selector = "input, select, textarea") =>
    rows()[row].querySelector(selector) as T;
  const button = (key: "setDefault" | "duplicate" | "delete") =>
    view.container.querySelectorAll(".pm-actions button")[
      ["setDefault", "duplicate", "delete"].indexOf(key)
    ] as HTMLButtonElement;
  return {
    view,
    onClose,
    q,
    items: () =>
      [...view.container.querySelectorAll(".pm-list-item")].map((item) => ({
        name: item.querySelector(".pm-list-name")?.textContent,
        active: item.classList.contains("active"),
        badge: item.querySelector(".pm-badge")?.textContent ?? null,
      })),
    select: (name: string) =>
      fireEvent.click(
        [...view.container.querySelectorAll(".pm-list-item")].find(
          (item) => item.querySelector(".pm-list-name")?.textContent === name,
        )!,
      ),
    name: () => field<HTMLInputElement>(0),
    shell: () => field<HTMLSelectElement>(1),
    args: () => field<HTMLInputElement>(2),
    cwd: () => field<HTMLInputElement>(3),
    startup: () => field<HTMLTextAreaElement>(4),
    clear: () => q<HTMLInputElement>(".pm-form .pane-config-check input"),
    onExit: () => field<HTMLSelectElement>(6),
    button,
  };
}

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
  shellCatalog.setState({ shells });
});

afterEach(cleanup);

it("opens_on_the_first_profile_with_the_default_badged", () => {
  const pm = setup([bash, zsh, fish], "p2");
  expect(pm.items()).toEqual([
    { name: "Bash", active: true, badge: null },
    { name: "Zsh", active: false, badge: "Default" },
    { name: "Fish", active: false, badge: null },
  ]);
  expect(pm.name().value).toBe("Bash");
  expect(pm.onExit().value).toBe("onCleanExit");
  expect([...pm.onExit().options].map((o) => [o.value, o.text])).toEqual([
    ["onCleanExit", "Close only on clean exit (exit 0)"],
    ["always", "Close when the process exits"],
    ["never", "Never close automatically"],
  ]);
});

it("selecting_a_profile_builds_the_form_from_its_stored_values", () => {
  const pm = setup();
  fireEvent.change(pm.cwd(), { target: { value: "/typed/for/bash" } });
  pm.select("Zsh");
  expect(pm.items().map((item) => item.active)).toEqual([false, true, false]);
  expect(pm.name().value).toBe("Zsh");
  expect(pm.shell().value).toBe("zsh");
  expect(pm.args().value).toBe("-l -i");
  expect(pm.cwd().value).toBe("/work");
  expect(pm.startup().value).toBe("");
  expect(pm.clear().checked).toBe(false);
  expect(pm.onExit().value).toBe("never");
  pm.select("Bash");
  expect(pm.cwd().value).toBe("/typed/for/bash");
});

it.each([
  ["", "名称未設定"],
  ["  ", "  "],
])("a_name_field_of_%j_stores_%j_in_the_current_language", (typed, name) => {
  localeStore.setState({ locale: "ja" });
  const pm = setup();
  fireEvent.change(pm.name(), { target: { value: typed } });
  expect(stored("p1")?.name).toBe(name);
  expect(pm.name().value).toBe(typed);
  expect(pm.items()[0].name).toBe(name);
});
it.each([
  ["  -l   -i  ", ["-l", "-i"]],
  ["\t--login\t-x ", ["--login", "-x"]],
  ["", []],
  ["   ", []],
])("extra_arguments_%j_are_stored_as_%j", (typed, args) => {
  const pm = setup();
  pm.select("Zsh");
  fireEvent.change(pm.args(), { target: { value: typed } });
  expect(stored("p2")?.args).toEqual(args);
});

it("an_edit_replaces_one_member_in_place_and_keeps_the_rest", () => {
  const pm = setup();
  pm.select("Zsh");
  fireEvent.change(pm.cwd(), { target: { value: " /tmp " } });
  const changed = stored("p2") as Profile & { custom: unknown };
  expect(Object.keys(changed)).toEqual(Object.keys(zsh));
  expect(changed).toEqual({ ...zsh, cwd: " /tmp " });

  pm.select("Bash");
  fireEvent.click(pm.clear());
  fireEvent.change(pm.onExit(), { target: { value: "always" } });
  expect(Object.keys(stored("p1")!)).toEqual([
    "id",
    "name",
    "shellId",
    "clearAfterStartup",
    "closeOnExit",
  ]);
  expect(stored("p1")).toMatchObject({ clearAfterStartup: true, closeOnExit: "always" });
});

it("an_undetected_shell_is_shown_first_until_another_is_chosen", () => {
  const pm = setup();
  pm.select("Fish");
  expect([...pm.shell().options].map((o) => o.text)).toEqual([
    "fish (not detected)",
    "bash",
    "zsh",
  ]);
  expect(pm.shell().value).toBe("fish");
  fireEvent.change(pm.shell(), { target: { value: "bash" } });
  expect(stored("p3")?.shellId).toBe("bash");
  expect([...pm.shell().options].map((o) => o.text)).toEqual(["bash", "zsh"]);
});

it("the_environment_editor_stores_the_profile_env", () => {
  const pm = setup();
  fireEvent.click(pm.q(".pm-form .pane-env-add"));
  fireEvent.change(pm.q(".pm-form .pane-env-row input"), { target: { value: " LANG " } });
  expect(stored("p1")?.env).toEqual([{ op: "set", key: "LANG", value: "" }]);
});

it("an_edit_of_the_profile_env_keeps_its_unset_entries", () => {
  const unsetting: Profile = {
    ...bash,
    env: [
      { op: "unset", key: "HISTFILE" },
      { op: "set", key: "A", value: "1" },
    ],
  };
  const pm = setup([unsetting, zsh]);
  const valueField = pm.q(".pm-form .pane-env-row:nth-child(2) input:nth-of-type(2)");
  fireEvent.change(valueField, { target: { value: "2" } });
  expect(stored("p1")?.env).toEqual([
    { op: "unset", key: "HISTFILE" },
    { op: "set", key: "A", value: "2" },
  ]);
});

it("add_appends_a_new_profile_on_the_first_shell_and_selects_it", () => {
  const pm = setup();
  fireEvent.click(pm.q(".pm-add"));
  const profiles = profileStore.getState().profiles;
  expect(profiles).toHaveLength(4);
  const added = profiles[3];
  expect(added).toEqual({
    id: expect.stringMatching(/^[0-9a-f-]{36}$/),
    name: "New profile",
    shellId: "bash",
  });
  expect(pm.items()[3]).toEqual({ name: "New profile", active: true, badge: null });
  expect(pm.name().value).toBe("New profile");
});

it("duplicate_appends_a_copy_and_keeps_the_selection", () => {
  const pm = setup();
  pm.select("Zsh");
  fireEvent.click(pm.button("duplicate"));
  expect(pm.items().map((item) => [item.name, item.active])).toEqual([
    ["Bash", false],
    ["Zsh", true],
    ["Fish", false],
    ["Zsh copy", false],
  ]);
});

it("set_as_default_is_disabled_for_the_default_and_moves_the_badge", () => {
  const pm = setup();
  expect(pm.button("setDefault").disabled).toBe(true);
  pm.select("Fish");
  expect(pm.button("setDefault").disabled).toBe(false);
  fireEvent.click(pm.button("setDefault"));
  expect(profileStore.getState().defaultProfileId).toBe("p3");
  expect(pm.button("setDefault").disabled).toBe(true);
  expect(pm.items().map((item) => item.badge)).toEqual([null, null, "Default"]);
});

it.each([
  // selected before the delete, selected after it, default after it
  ["Bash", "Zsh", "p2"],
  ["Fish", "Bash", "p1"],
])("deleting_%s_selects_%s", (victim, next, nextDefault) => {
  const pm = setup();
  pm.select(victim);
  fireEvent.click(pm.button("delete"));
  expect(pm.items().find((item) => item.active)?.name).toBe(next);
  expect(pm.name().value).toBe(next);
  expect(profileStore.getState().defaultProfileId).toBe(nextDefault);
});

it("delete_is_disabled_while_only_one_profile_exists", () => {
  const pm = setup([bash]);
  expect(pm.button("delete").disabled).toBe(true);
  expect(pm.button("delete").className).toBe("pm-danger");
});

it("closes_by_its_backdrop_or_its_close_button_but_not_by_a_press_inside", () => {
  const pm = setup();
  fireEvent.pointerDown(pm.name());
  expect(pm.onClose).not.toHaveBeenCalled();
  const close = pm.q<HTMLButtonElement>(".modal-head .modal-x");
  expect(close.title).toBe("Close");
  fireEvent.click(close);
  fireEvent.pointerDown(pm.q(".modal-backdrop"));
  expect(pm.onClose).toHaveBeenCalledTimes(2);
});

/// <reference types="vite/client" />
import { fakeHost, freshModelOnFakeHost } from "../test/fakeHost";
import stored from "./__fixtures__/profiles.stored.json?raw";
import written from "./__fixtures__/profiles.written.json?raw";
import type { LocaleId } from "./i18n/messages";
import type { Profile } from "./profiles";
import type { ShellEntry } from "./shellCatalog";

// Profile ids from duplication are random; a counter keeps the written text comparable.
let uuidCount = 0;
vi.mock("./ids", () => ({ randomUuid: () => `uuid-${++uuidCount}` }));

type ProfileModule = typeof import("./profileStore");
let pm: ProfileModule;
let autosave: typeof import("./settingsAutosave");
let stopAutosave: () => void;
let store: ProfileModule["profileStore"];
let catalog: (typeof import("./shellCatalog"))["shellCatalog"];
let locale: (typeof import("./i18n/localeStore"))["localeStore"];
let warn: ReturnType<typeof vi.spyOn>;

const LOAD_WARNING = "[Paneloom] profiles 讀取失敗，改用偵測到的 shell：";
const BACKUP_NOTICE = "[Paneloom] profiles 無法使用，原檔已備份為：";

function entry(id: string, label = id): ShellEntry {
  return { id, label, command: `/bin/${id}`, args: [], color: "#000000" };
}

beforeEach(async () => {
  await freshModelOnFakeHost();
  uuidCount = 0;
  localStorage.clear();
  vi.useFakeTimers();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  pm = await import("./profileStore");
  autosave = await import("./settingsAutosave");
  stopAutosave = autosave.startAutosave();
  // The layout's placeholder, made as the autosave's module loads, takes ids too.
  uuidCount = 0;
  store = pm.profileStore;
  ({ shellCatalog: catalog } = await import("./shellCatalog"));
  ({ localeStore: locale } = await import("./i18n/localeStore"));
  fakeHost.respond("save_profiles", null);
  fakeHost.respond("backup_settings_file", "profiles.json.bak");
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const saves = () =>
  fakeHost.calls("save_profiles").map((c) => JSON.parse(c.args.contents as string));
const state = () => store.getState();

/** The test's starting profiles: set while the autosave is stopped, so they are no change to save. */
function given(profiles: Profile[], defaultProfileId = profiles[0]?.id ?? ""): void {
  stopAutosave();
  store.setState({ profiles, defaultProfileId });
  stopAutosave = autosave.startAutosave();
}

const p = (id: string, extra: Partial<Profile> = {}): Profile => ({
  id,
  name: id.toUpperCase(),
  shellId: "bash",
  ...extra,
});

describe("load", () => {
  test("a_stored_file_keeps_valid_entries_whole_and_is_written_back_with_later_changes", async () => {
    fakeHost.respond("load_profiles", stored);
    await state().load();
    expect(state().profiles.map((x) => x.id)).toEqual(["work", "z"]);
    expect(state().defaultProfileId).toBe("work");
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toEqual([]);

    state().duplicate("work");
    const z = pm.findProfile(state().profiles, "z")!;
    state().upsert({ ...z, startupCommand: "echo hi\nls" });
    state().upsert({ id: "bash", name: "bash", shellId: "bash" });
    state().setDefault("z");
    await vi.advanceTimersByTimeAsync(400);
    expect(fakeHost.calls("save_profiles").map((c) => c.args.contents)).toEqual([written]);
    expect(warn).not.toHaveBeenCalled();
  });

  test("a_file_that_begins_with_a_byte_order_mark_loads_like_one_without", async () => {
    fakeHost.respond("load_profiles", "\uFEFF" + stored);
    await state().load();
    expect(state().profiles.map((x) => x.id)).toEqual(["work", "z"]);
    expect(state().defaultProfileId).toBe("work");
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toEqual([]);
    expect(warn).not.toHaveBeenCalled();
  });

  test.each<[string, unknown, boolean]>([
    ["no file", null, false],
    ["an empty file", "", false],
    ["another schema version", JSON.stringify({ schemaVersion: 2, profiles: [p("a")] }), true],
    ["a version as text", JSON.stringify({ schemaVersion: "1", profiles: [p("a")] }), true],
    ["no profile list", JSON.stringify({ schemaVersion: 1, profiles: { a: p("a") } }), true],
    ["no valid entry", JSON.stringify({ schemaVersion: 1, profiles: [{ id: "a" }, null] }), true],
    ["a JSON number", "5", true],
  ])(
    "%s_gives_one_profile_per_shell_saved_400_ms_later_without_the_load_warning",
    async (_, answer, kept) => {
      catalog.setState({ shells: [entry("pwsh", "PowerShell"), entry("cmd", "Command Prompt")] });
      fakeHost.respond("load_profiles", answer);
      await state().load();
      const autoMade = [
        { id: "pwsh", name: "PowerShell", shellId: "pwsh" },
        { id: "cmd", name: "Command Prompt", shellId: "cmd" },
      ];
      expect(state().profiles).toEqual(autoMade);
      expect(state().defaultProfileId).toBe("pwsh");
      await vi.advanceTimersByTimeAsync(399);
      expect(saves()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(saves()).toEqual([{ schemaVersion: 1, defaultProfileId: "pwsh", profiles: autoMade }]);
      // A file that held something is copied aside first; a missing or empty one is not.
      const order = fakeHost.invocations
        .map((call) => call.cmd)
        .filter((cmd) => cmd !== "load_profiles");
      expect(order).toEqual(kept ? ["backup_settings_file", "save_profiles"] : ["save_profiles"]);
      expect(warn.mock.calls).toEqual(kept ? [[BACKUP_NOTICE, "profiles.json.bak"]] : []);
    },
  );

  const SET_A = { op: "set", key: "A", value: "1" };
  const RIGHT_TYPES = {
    args: [],
    cwd: "",
    startupCommand: "ls",
    clearAfterStartup: false,
    env: [SET_A],
    closeOnExit: "always",
  };
  test.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["args as a text", { args: "notalist" }, {}],
    ["args as an object", { args: { 0: "-l" } }, {}],
    [
      "args with entries that are no texts",
      { args: ["-l", 5, null, "-i"] },
      { args: ["-l", "-i"] },
    ],
    ["cwd as a number", { cwd: 5 }, {}],
    ["startup commands as a list", { startupCommand: ["ls"] }, {}],
    ["clearing as a text", { clearAfterStartup: "true" }, {}],
    ["env as a text", { env: "A=1" }, {}],
    ["env with malformed entries", { env: [SET_A, { op: "set", key: "B" }, 7] }, { env: [SET_A] }],
    ["an exit setting of no known kind", { closeOnExit: "sometimes" }, {}],
    ["null members", { args: null, cwd: null, closeOnExit: null }, {}],
    ["members of the right type", RIGHT_TYPES, RIGHT_TYPES],
  ])("a_stored_profile_with_%s_keeps_only_its_usable_members", async (_, members, kept) => {
    const profile = { id: "w", name: "W", shellId: "bash", ...members, "x-note": 5 };
    fakeHost.respond("load_profiles", JSON.stringify({ schemaVersion: 1, profiles: [profile] }));
    await state().load();
    expect(state().profiles).toEqual([
      { id: "w", name: "W", shellId: "bash", ...kept, "x-note": 5 },
    ]);
    // Kept in the order the file had them, unknown members included.
    expect(Object.keys(state().profiles[0])).toEqual(
      Object.keys(profile).filter((key) => key in kept || !(key in members)),
    );
    expect(warn).not.toHaveBeenCalled();
  });

  test("a_profile_whose_args_is_a_text_starts_its_shell_with_the_shell_s_own_arguments", async () => {
    const { resolvePaneSpawn } = await import("./paneSpawn");
    const bash = { ...entry("bash"), args: ["--login"] };
    catalog.setState({ shells: [bash] });
    const profile = { id: "w", name: "W", shellId: "bash", args: "notalist" };
    fakeHost.respond("load_profiles", JSON.stringify({ schemaVersion: 1, profiles: [profile] }));
    await state().load();
    const leaf = { kind: "leaf", id: "P", profileId: "w", title: "W" } as const;
    expect(resolvePaneSpawn(leaf, state().profiles, [bash]).shell.args).toEqual(["--login"]);
  });

  test("a_stored_member_named___proto___stays_a_plain_member", async () => {
    fakeHost.respond(
      "load_profiles",
      '{"schemaVersion":1,"profiles":[{"id":"w","name":"W","shellId":"bash","__proto__":{"cwd":"/x"}}]}',
    );
    await state().load();
    const [loaded] = state().profiles;
    expect(Object.getPrototypeOf(loaded)).toBe(Object.prototype);
    expect(loaded.cwd).toBeUndefined();
    expect(Object.keys(loaded)).toEqual(["id", "name", "shellId", "__proto__"]);
  });

  test.each<[string, (cmd: string) => void, unknown]>([
    [
      "a rejected read",
      (cmd) => fakeHost.fail(cmd, "Access is denied. (os error 5)"),
      "Access is denied. (os error 5)",
    ],
    ["invalid JSON", (cmd) => fakeHost.respond(cmd, "{ nope"), expect.stringMatching(/JSON/)],
    ["a null document", (cmd) => fakeHost.respond(cmd, "null"), expect.any(String)],
  ])("%s_gives_auto_made_profiles_and_the_warning", async (_, answer, error) => {
    answer("load_profiles");
    await state().load();
    expect(state().profiles.map((x) => x.id)).toEqual(["bash", "zsh"]);
    expect(warn).toHaveBeenCalledWith(LOAD_WARNING, error);
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toHaveLength(1);
    expect(fakeHost.calls("backup_settings_file").map((call) => call.args)).toEqual([
      { file: "profiles" },
    ]);
    expect(warn).toHaveBeenLastCalledWith(BACKUP_NOTICE, "profiles.json.bak");
  });

  test("a_default_that_names_a_dropped_entry_falls_back_to_the_first_without_a_save", async () => {
    const doc = {
      schemaVersion: 1,
      defaultProfileId: "bad",
      profiles: [{ id: "bad" }, p("a"), p("b")],
    };
    fakeHost.respond("load_profiles", JSON.stringify(doc));
    await state().load();
    expect(state().defaultProfileId).toBe("a");
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toEqual([]);
  });

  test("an_empty_list_keeps_a_stored_default_of_an_auto_made_profile_while_the_file_names_the_first", async () => {
    catalog.setState({ shells: [entry("pwsh"), entry("cmd")] });
    fakeHost.respond(
      "load_profiles",
      JSON.stringify({ schemaVersion: 1, defaultProfileId: "cmd", profiles: [] }),
    );
    await state().load();
    expect(state().defaultProfileId).toBe("cmd");
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()[0].defaultProfileId).toBe("pwsh");
  });
});

describe("an unusable file", () => {
  const broken = '{ "schemaVersion": 1, "profiles": [ { "id": "work", } ] }';

  async function loadBroken(): Promise<void> {
    fakeHost.respond("load_profiles", broken);
    await state().load();
  }

  test("is_saved_over_only_once_its_copy_has_been_kept", async () => {
    fakeHost.respond("backup_settings_file", () => new Promise(() => {}));
    await loadBroken();
    await vi.advanceTimersByTimeAsync(400);
    expect(fakeHost.pending("backup_settings_file")).toHaveLength(1);
    // A second save that fires while the copy is under way waits for the same copy.
    state().setDefault("zsh");
    await vi.advanceTimersByTimeAsync(400);
    expect(fakeHost.calls("backup_settings_file")).toHaveLength(1);
    expect(saves()).toEqual([]);
    fakeHost.pending("backup_settings_file")[0].resolve("profiles.json.bak");
    await vi.advanceTimersByTimeAsync(0);
    expect(saves().map((doc) => doc.defaultProfileId)).toEqual(["bash", "zsh"]);
    // Later saves write at once: the copy is kept.
    state().setDefault("bash");
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toHaveLength(3);
    expect(fakeHost.calls("backup_settings_file")).toHaveLength(1);
  });

  test("whose_copy_fails_is_not_saved_over_and_the_next_save_tries_again", async () => {
    fakeHost.fail("backup_settings_file", "Permission denied (os error 13)");
    await loadBroken();
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toEqual([]);
    expect(warn).toHaveBeenLastCalledWith(
      "[Paneloom] profiles 備份失敗，未覆寫原檔：",
      "Permission denied (os error 13)",
    );
    fakeHost.respond("backup_settings_file", "profiles.json.bak");
    state().setDefault("zsh");
    await vi.advanceTimersByTimeAsync(400);
    expect(fakeHost.calls("backup_settings_file")).toHaveLength(2);
    expect(saves().map((doc) => doc.defaultProfileId)).toEqual(["zsh"]);
  });

  test("that_is_gone_when_the_copy_is_made_is_saved_over_without_a_notice", async () => {
    fakeHost.respond("backup_settings_file", null);
    await loadBroken();
    warn.mockClear();
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toHaveLength(1);
    expect(warn).not.toHaveBeenCalled();
  });

  test("a_usable_file_is_never_copied", async () => {
    fakeHost.respond("load_profiles", stored);
    await state().load();
    state().setDefault("z");
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toHaveLength(1);
    expect(fakeHost.calls("backup_settings_file")).toEqual([]);
  });
});

describe("flushProfilesSave", () => {
  test("writes_a_waiting_save_at_once_and_resolves_when_it_is_answered", async () => {
    fakeHost.respond("load_profiles", stored);
    await state().load();
    fakeHost.respond("save_profiles", () => new Promise(() => {}));
    state().setDefault("z");
    let flushed = false;
    void autosave.flushProfilesSave().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(saves().map((doc) => doc.defaultProfileId)).toEqual(["z"]);
    expect(flushed).toBe(false);
    fakeHost.pending("save_profiles")[0].resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(true);
    // The timer that was waiting is gone: nothing is written twice.
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toHaveLength(1);
  });

  test("with_nothing_waiting_writes_nothing", async () => {
    fakeHost.respond("load_profiles", stored);
    await state().load();
    await autosave.flushProfilesSave();
    expect(saves()).toEqual([]);
  });
});

describe("actions", () => {
  test("upsert_replaces_every_profile_of_the_id_in_place_or_appends", () => {
    given([p("a"), p("b"), p("a")], "b");
    const replacement = p("a", { name: "new" });
    state().upsert(replacement);
    expect(state().profiles.map((x) => x.name)).toEqual(["new", "B", "new"]);
    state().upsert(p("c"));
    expect(state().profiles.map((x) => x.id)).toEqual(["a", "b", "a", "c"]);
    expect(state().defaultProfileId).toBe("b");
  });

  test.each<[string, Profile[], string, string, string[], string]>([
    [
      "removing the default makes the first remaining the default",
      [p("a"), p("b"), p("c")],
      "a",
      "a",
      ["b", "c"],
      "b",
    ],
    ["removing another keeps the default", [p("a"), p("b"), p("c")], "c", "b", ["a", "c"], "c"],
    ["every profile of the id goes", [p("a"), p("b"), p("a")], "b", "a", ["b"], "b"],
    ["an unknown id removes nothing", [p("a"), p("b")], "a", "zz", ["a", "b"], "a"],
  ])("%s", async (_, profiles, defaultId, removed, expectedIds, expectedDefault) => {
    given(profiles, defaultId);
    state().remove(removed);
    expect(state().profiles.map((x) => x.id)).toEqual(expectedIds);
    expect(state().defaultProfileId).toBe(expectedDefault);
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()).toEqual([
      { schemaVersion: 1, defaultProfileId: expectedDefault, profiles: state().profiles },
    ]);
  });

  test.each<[string, Profile[]]>([
    ["the last profile", [p("a")]],
    ["the only id of several entries", [p("a"), p("a")]],
  ])("removing_%s_does_nothing_and_writes_nothing", async (_, profiles) => {
    given(profiles);
    const before = state().profiles;
    state().remove("a");
    expect(state().profiles).toBe(before);
    await vi.advanceTimersByTimeAsync(1000);
    expect(saves()).toEqual([]);
  });

  test.each<[string, string, string]>([
    ["en", "Dev {name} (x)", "Dev {name} (x) copy"],
    ["ja", "Dev", "Dev のコピー"],
    ["zh-TW", "$& $1", "$& $1 複本"],
  ])("duplicate_in_%s_of_%s_is_named_%s", (id, name, expected) => {
    locale.getState().setLocale(id as LocaleId);
    given([p("a", { name, cwd: "/w" }), p("b")], "b");
    state().duplicate("a");
    const copy = state().profiles[2];
    expect(copy).toEqual({ id: "uuid-1", name: expected, shellId: "bash", cwd: "/w" });
    expect(Object.keys(copy)).toEqual(["id", "name", "shellId", "cwd"]);
    expect(state().defaultProfileId).toBe("b");
  });

  test("a_duplicate_shares_no_list_with_its_original", () => {
    const env = [{ op: "set" as const, key: "A", value: "1" }];
    given([p("a", { args: ["-l"], env })]);
    state().duplicate("a");
    const [original, copy] = state().profiles;
    expect(copy.args).toEqual(["-l"]);
    expect(copy.args).not.toBe(original.args);
    expect(copy.env![0]).not.toBe(env[0]);
  });

  test("duplicate_of_an_unknown_id_does_nothing", async () => {
    given([p("a")]);
    const before = state().profiles;
    state().duplicate("zz");
    expect(state().profiles).toBe(before);
    await vi.advanceTimersByTimeAsync(1000);
    expect(saves()).toEqual([]);
  });

  test("set_default_stores_an_id_that_names_no_profile", async () => {
    given([p("a")]);
    state().setDefault("ghost");
    expect(state().defaultProfileId).toBe("ghost");
    expect(pm.resolveDefaultProfileId(state().profiles, state().defaultProfileId)).toBe("ghost");
    await vi.advanceTimersByTimeAsync(400);
    expect(saves()[0].defaultProfileId).toBe("ghost");
  });

  test("changes_300_ms_apart_give_one_write_with_the_last_values", async () => {
    given([p("a"), p("b")]);
    state().upsert(p("a", { name: "one" }));
    await vi.advanceTimersByTimeAsync(300);
    state().upsert(p("a", { name: "two" }));
    await vi.advanceTimersByTimeAsync(399);
    expect(saves()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toHaveLength(1);
    expect(saves()[0].profiles[0].name).toBe("two");
  });

  test("a_failed_save_warns", async () => {
    fakeHost.fail("save_profiles", "disk full");
    given([p("a")]);
    state().setDefault("a");
    await vi.advanceTimersByTimeAsync(400);
    expect(warn).toHaveBeenCalledWith("[Paneloom] profiles 存檔失敗：", "disk full");
  });
});

describe("lookups", () => {
  test.each<[string, Profile[], string, string]>([
    ["nothing loaded", [], "", "pwsh"],
    ["a first profile with an empty id", [p("")], "", "pwsh"],
    ["no default", [p("a"), p("b")], "", "a"],
    ["a default naming no profile", [p("a")], "gone", "gone"],
  ])("resolve_default_with_%s_gives_%s", (_, profiles, defaultId, expected) => {
    expect(pm.resolveDefaultProfileId(profiles, defaultId)).toBe(expected);
  });

  test.each<[string, string]>([
    ["git", "#e8532a"],
    ["zsh", "#c1651b"],
    ["nothing", "#111111"],
    ["orphan", "#111111"],
  ])("profile_color_of_%s_is_%s", (id, expected) => {
    const shells = [
      { ...entry("bash"), color: "#111111" },
      { ...entry("gitbash"), color: "#e8532a" },
      { ...entry("zsh"), color: "#c1651b" },
    ];
    const profiles = [p("git", { shellId: "gitbash" }), p("orphan", { shellId: "fish" })];
    // The stores hold something else: only what is handed over counts.
    catalog.setState({ shells: [{ ...entry("bash"), color: "#222222" }] });
    given([p("git", { shellId: "bash" })]);
    expect(pm.profileColor(profiles, shells, id)).toBe(expected);
  });

  test("find_profile_takes_the_first_and_name_or_id_keeps_an_empty_name", () => {
    const profiles = [p("a", { name: "" }), p("a", { name: "second" })];
    expect(pm.findProfile(profiles, "a")!.name).toBe("");
    expect(pm.findProfile(profiles, "b")).toBeNull();
    expect(pm.profileNameOrId(profiles, "a")).toBe("");
    expect(pm.profileNameOrId(profiles, "b")).toBe("b");
  });
});

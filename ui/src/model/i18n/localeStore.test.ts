// Each test imports the module afresh, as the page does at its start.
export {};

type LocaleModule = typeof import("./localeStore");

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

/** A fresh module, as at the start of the page, with the given storage and preferred languages. */
async function start(
  stored: string | null,
  preferred: string[],
  primary = "",
): Promise<LocaleModule> {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem("paneloom.locale", stored);
  vi.spyOn(navigator, "languages", "get").mockReturnValue(preferred);
  vi.spyOn(navigator, "language", "get").mockReturnValue(primary);
  return import("./localeStore");
}

describe("start choice", () => {
  let chooseStartLocale: LocaleModule["chooseStartLocale"];
  beforeAll(async () => {
    ({ chooseStartLocale } = await import("./localeStore"));
  });

  test.each<[string[], string]>([
    [["fr-FR", "zh-HK"], "zh-TW"],
    [["zh-Hant"], "zh-TW"],
    [["zh-TW"], "zh-TW"],
    [["zh-MO"], "zh-TW"],
    [["zh"], "zh-CN"],
    [["zh-CN"], "zh-CN"],
    [["zh-SG"], "zh-CN"],
    [["zh-Hans-CN"], "zh-CN"],
    [["de-DE", "fr"], "en"],
    [["EN-gb", "ja"], "en"],
    [["pt-BR", "ko-KR"], "ko"],
    [["", "ja-JP"], "ja"],
    [[], "en"],
  ])("preferred_%j_gives_%s", (preferred, expected) => {
    expect(chooseStartLocale(null, preferred)).toBe(expected);
  });

  test.each<[string | null, string]>([
    ["ja", "ja"],
    ["zh-TW", "zh-TW"],
    ["fr", "ko"],
    ["zh-cn", "ko"],
    ["", "ko"],
    [null, "ko"],
  ])("stored_%s_with_korean_preferred_gives_%s", (stored, expected) => {
    expect(chooseStartLocale(stored, ["ko"])).toBe(expected);
  });
});

describe("locale store", () => {
  test("the_stored_choice_wins_over_the_preferred_languages", async () => {
    const { localeStore } = await start("ja", ["ko-KR"], "ko-KR");
    expect(localeStore.getState().locale).toBe("ja");
  });

  test("the_primary_language_is_the_last_candidate", async () => {
    const { localeStore } = await start(null, ["de"], "zh-Hant-TW");
    expect(localeStore.getState().locale).toBe("zh-TW");
  });

  test("unreadable_storage_falls_back_to_the_preferred_languages", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    const { localeStore } = await start(null, ["ja"]);
    expect(localeStore.getState().locale).toBe("ja");
  });

  test("the_found_language_is_not_stored_and_a_choice_is", async () => {
    const first = await start(null, ["de"], "de");
    expect(localStorage.getItem("paneloom.locale")).toBeNull();
    first.localeStore.getState().setLocale("ko");
    expect(localStorage.getItem("paneloom.locale")).toBe("ko");
    vi.resetModules();
    const next = await import("./localeStore");
    expect(next.localeStore.getState().locale).toBe("ko");
  });

  test("a_failed_store_still_changes_the_language", async () => {
    const { localeStore, translate } = await start(null, ["en"]);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    localeStore.getState().setLocale("zh-CN");
    expect(localeStore.getState().locale).toBe("zh-CN");
    expect(translate("menu.language")).toBe("语言");
  });
});

describe("the catalogue", () => {
  let lookupMessage: LocaleModule["lookupMessage"];
  let languages: LocaleModule["languages"];
  beforeAll(async () => {
    vi.resetModules();
    ({ lookupMessage, languages } = await import("./localeStore"));
  });
  const ids = () => languages.map((l) => l.id);

  test("languages_are_listed_in_menu_order_with_their_own_names", () => {
    expect(languages.map((l) => `${l.id}=${l.label}`)).toEqual([
      "en=English",
      "zh-CN=简体中文",
      "zh-TW=繁體中文",
      "ja=日本語",
      "ko=한국어",
    ]);
  });

  test("the_exit_line_keeps_its_english_bracket_with_the_suffix_inside_in_every_language", () => {
    for (const id of ids()) {
      const text = lookupMessage(id, "pane.exitedRestart", { suffix: " with code 3" });
      expect(text.startsWith("[process exited with code 3] ")).toBe(true);
    }
    expect(lookupMessage("ko", "pane.exitedRestart", { suffix: "" })).toBe(
      "[process exited] 아무 키나 누르면 다시 시작",
    );
  });

  test.each<[string, Record<string, string>, Record<string, string>]>([
    [
      "pane.spawnFailed",
      { err: "x" },
      {
        en: "spawn failed: x",
        "zh-CN": "spawn failed: x",
        "zh-TW": "spawn failed: x",
        ja: "spawn failed: x",
        ko: "spawn failed: x",
      },
    ],
    [
      "about.title",
      {},
      {
        en: "About",
        "zh-CN": "版本检查",
        "zh-TW": "版本檢查",
        ja: "バージョン情報",
        ko: "버전 정보",
      },
    ],
    [
      "about.rights",
      {},
      {
        en: "All rights reserved.",
        "zh-CN": "保留所有权利。",
        "zh-TW": "保留所有權利。",
        ja: "無断転載を禁じます。",
        ko: "All rights reserved.",
      },
    ],
    [
      "cfg.profileMissing",
      { id: "old" },
      {
        en: "old (not found)",
        "zh-CN": "old（未找到）",
        "zh-TW": "old（找不到）",
        ja: "old（見つかりません）",
        ko: "old(찾을 수 없음)",
      },
    ],
    [
      "cfg.startupCmdPlaceholder",
      {},
      {
        en: "e.g.\ncd src\nnpm run dev",
        "zh-CN": "例：\ncd src\nnpm run dev",
        "zh-TW": "例：\ncd src\nnpm run dev",
        ja: "例：\ncd src\nnpm run dev",
        ko: "예:\ncd src\nnpm run dev",
      },
    ],
    [
      "env.valuePlaceholder",
      { VARX: "no" },
      {
        en: "value (supports ${VAR})",
        "zh-CN": "value（可用 ${VAR}）",
        "zh-TW": "value（可用 ${VAR}）",
        ja: "value（${VAR} 使用可）",
        ko: "value(${VAR} 사용 가능)",
      },
    ],
    [
      "about.version",
      { version: "0.1.0" },
      {
        en: "Version 0.1.0",
        "zh-CN": "版本 0.1.0",
        "zh-TW": "版本 0.1.0",
        ja: "バージョン 0.1.0",
        ko: "버전 0.1.0",
      },
    ],
  ])("%s_reads_in_every_language", (key, params, expected) => {
    for (const id of ids()) expect(lookupMessage(id, key, params)).toBe(expected[id]);
  });

  test.each<[string, Record<string, string | number>, string]>([
    ["pm.copySuffix", { name: "A {name} $& $1 \\n" }, "A {name} $& $1 \\n copy"],
    ["cfg.profileMissing", { id: 42 }, "42 (not found)"],
    ["cfg.profileMissing", { other: "x" }, "{id} (not found)"],
  ])("placeholders_of_%s_are_filled_literally", (key, params, expected) => {
    expect(lookupMessage("en", key, params)).toBe(expected);
  });

  test("an_unknown_key_shows_itself", () => {
    expect(lookupMessage("ja", "no.such")).toBe("no.such");
    expect(lookupMessage("ja", "toString")).toBe("toString");
  });
});

// The English fallback needs a language that lacks a key, which the real catalogue never does.
vi.mock("./messages", () => ({
  LOCALE_IDS: ["en", "zh-CN", "zh-TW", "ja", "ko"],
  messages: {
    en: { "a.only": "English only {n}", "a.both": "both" },
    "zh-CN": {},
    "zh-TW": {},
    ja: { "a.both": "両方" },
    ko: {},
  },
}));

test("a_key_missing_from_a_language_falls_back_to_english_then_to_itself", async () => {
  const { lookupMessage } = await import("./localeStore");
  expect(lookupMessage("ja", "a.both")).toBe("両方");
  expect(lookupMessage("ja", "a.only", { n: 1 })).toBe("English only 1");
  expect(lookupMessage("ko", "a.none")).toBe("a.none");
});

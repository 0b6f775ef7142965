// The interface language: chosen once at start, changed from the context menu, kept in local storage.
import { createStore } from "zustand/vanilla";
import { LOCALE_IDS, messages, type LocaleId } from "./messages";

export type { LocaleId, MessageKey } from "./messages";

export const LOCALE_STORAGE_KEY = "paneloom.locale";

/** The languages in menu order; a label is the language's own name and is never translated. */
export const languages: readonly { id: LocaleId; label: string }[] = [
  { id: "en", label: "English" },
  { id: "zh-CN", label: "简体中文" },
  { id: "zh-TW", label: "繁體中文" },
  { id: "ja", label: "日本語" },
  { id: "ko", label: "한국어" },
];

export type MessageParams = Readonly<Record<string, string | number>>;

export function isLocaleId(value: unknown): value is LocaleId {
  return (LOCALE_IDS as readonly unknown[]).includes(value);
}

/** The language a preferred-language tag stands for, or null when it is none of ours. */
function localeOfTag(tag: string): LocaleId | null {
  const lower = tag.toLowerCase();
  if (lower.startsWith("zh")) {
    return ["hant", "tw", "hk", "mo"].some((mark) => lower.includes(mark)) ? "zh-TW" : "zh-CN";
  }
  if (lower.startsWith("ja")) return "ja";
  if (lower.startsWith("ko")) return "ko";
  if (lower.startsWith("en")) return "en";
  return null;
}

/** The start language: the stored choice when it is one of ours, else the first preferred one, else English. */
export function chooseStartLocale(stored: string | null, preferred: readonly string[]): LocaleId {
  if (isLocaleId(stored)) return stored;
  for (const tag of preferred) {
    if (!tag) continue;
    const locale = localeOfTag(tag);
    if (locale) return locale;
  }
  return "en";
}

function readStoredLocale(): string | null {
  try {
    return localStorage.getItem(LOCALE_STORAGE_KEY);
  } catch {
    return null;
  }
}

function preferredLanguages(): string[] {
  return [...(navigator.languages ?? []), navigator.language];
}

export function lookupMessage(locale: LocaleId, key: string, params?: MessageParams): string {
  const table: Readonly<Record<string, string>> = messages[locale];
  const english: Readonly<Record<string, string>> = messages.en;
  const text = Object.hasOwn(table, key)
    ? table[key]
    : Object.hasOwn(english, key)
      ? english[key]
      : key;
  if (!params) return text;
  // One pass over the text: a value is put in as it is, even when it holds braces itself.
  return text.replace(/\{([^{}]*)\}/g, (written, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : written,
  );
}

export interface LocaleState {
  locale: LocaleId;
  setLocale(id: LocaleId): void;
}

export const localeStore = createStore<LocaleState>()((set) => ({
  locale: chooseStartLocale(readStoredLocale(), preferredLanguages()),
  setLocale(id) {
    try {
      localStorage.setItem(LOCALE_STORAGE_KEY, id);
    } catch {
      // The language still changes for this run; the next start chooses again.
    }
    set({ locale: id });
  },
}));

/** The text of a key in the language of this moment (for code outside views). */
export function translate(key: string, params?: MessageParams): string {
  return lookupMessage(localeStore.getState().locale, key, params);
}

export type Translate = (key: string, params?: MessageParams) => string;

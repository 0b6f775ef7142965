// A lookup in the current language for views; the view redraws when the language changes.
import { useCallback } from "react";
import { lookupMessage, type Translate } from "../../model/i18n/localeStore";
import { useLocaleStore } from "./stores";

export function useTranslate(): Translate {
  const locale = useLocaleStore((s) => s.locale);
  return useCallback((key, params) => lookupMessage(locale, key, params), [locale]);
}

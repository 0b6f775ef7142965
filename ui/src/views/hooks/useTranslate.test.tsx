import { act, renderHook } from "@testing-library/react";
import { localeStore } from "../../model/i18n/localeStore";
import { useTranslate } from "./useTranslate";

afterEach(() => localStorage.clear());

test("use_translate_follows_a_change_of_language", () => {
  localeStore.setState({ locale: "en" });
  const { result } = renderHook(() => useTranslate());
  expect(result.current("win.close")).toBe("Close");
  act(() => localeStore.getState().setLocale("ja"));
  expect(result.current("win.close")).toBe("閉じる");
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { localeStore } from "../model/i18n/localeStore";
import { AboutDialog } from "./AboutDialog";

vi.mock("../host", () => import("../test/fakeHost"));

beforeEach(() => localeStore.setState({ locale: "en" }));
afterEach(cleanup);

const text = (className: string) => document.querySelector(`.${className}`)!.textContent;

test("the_box_shows_name_version_and_rights_line", () => {
  render(<AboutDialog onClose={() => {}} />);
  expect(document.querySelector(".modal.about-dialog")!.parentElement!.className).toBe(
    "modal-backdrop",
  );
  expect(text("modal-head")).toBe("About×");
  expect(text("about-name")).toBe("Paneloom");
  expect(text("about-version")).toBe("Version 0.1.0");
  expect(text("about-copyright")).toBe(`© ${new Date().getFullYear()} Tavic. All rights reserved.`);
});

test("the_texts_follow_the_language_but_the_name_and_version_number_do_not", () => {
  render(<AboutDialog onClose={() => {}} />);
  act(() => localeStore.setState({ locale: "zh-TW" }));
  expect(text("modal-head")).toBe("版本檢查×");
  expect(text("about-name")).toBe("Paneloom");
  expect(text("about-version")).toBe("版本 0.1.0");
  expect(screen.getByTitle("關閉").textContent).toBe("×");
});

test.each([
  [
    "the close button's click",
    (box: Element) => fireEvent.click(box.querySelector(".modal-x")!),
    1,
  ],
  ["a press on the backdrop", (box: Element) => fireEvent.pointerDown(box.parentElement!), 1],
  [
    "a press inside the box",
    (box: Element) => fireEvent.pointerDown(box.querySelector(".about-body")!),
    0,
  ],
  ["Escape", (box: Element) => fireEvent.keyDown(box, { key: "Escape" }), 1],
  ["another key", (box: Element) => fireEvent.keyDown(box, { key: "a" }), 0],
])("%s closes it this many times: %i", (_name, gesture, closes) => {
  const onClose = vi.fn();
  render(<AboutDialog onClose={onClose} />);
  gesture(document.querySelector(".about-dialog")!);
  expect(onClose).toHaveBeenCalledTimes(closes);
});

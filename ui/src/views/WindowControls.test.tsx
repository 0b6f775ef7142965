import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { localeStore } from "../model/i18n/localeStore";
import { fakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { WindowControls } from "./WindowControls";

vi.mock("../host", () => import("../test/fakeHost"));

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
});

afterEach(cleanup);

const middle = () => document.querySelectorAll(".wc")[1] as HTMLElement;

async function show() {
  const view = render(<WindowControls />);
  await act(flushPromises);
  return view;
}

test("the_three_buttons_carry_their_glyphs_and_tooltips", async () => {
  await show();
  const buttons = [...document.querySelectorAll(".win-controls > button")];
  expect(buttons.map((b) => [b.className, b.getAttribute("title"), b.textContent])).toEqual([
    ["wc", "Minimize", "\uE921"],
    ["wc", "Maximize", "\uE922"],
    ["wc wc-close", "Close", "\uE8BB"],
  ]);
});

test("before_the_first_answer_the_window_counts_as_not_maximised", () => {
  fakeHost.window.maximized = true;
  fakeHost.window.isMaximized = () => new Promise(() => {});
  render(<WindowControls />);
  expect(middle().textContent).toBe("\uE922");
});

test("a_window_maximised_at_start_shows_restore_after_the_first_answer", async () => {
  fakeHost.window.maximized = true;
  await show();
  expect(middle().textContent).toBe("\uE923");
  expect(middle().title).toBe("Restore");
});

test("the_glyph_follows_the_resize_notification_not_the_button_press", async () => {
  await show();
  fireEvent.click(middle());
  await act(flushPromises);
  expect(fakeHost.window.calls).toEqual(["toggleMaximize"]);
  // The window is maximised now, but only a resize notification asks again.
  expect(middle().textContent).toBe("\uE922");
  await act(async () => {
    fakeHost.window.fireResized();
    await flushPromises();
  });
  expect(middle().textContent).toBe("\uE923");
  expect(middle().title).toBe("Restore");
  // Restored by other means (a double press on the title bar): the next resize brings it back.
  fakeHost.window.maximized = false;
  await act(async () => {
    fakeHost.window.fireResized();
    await flushPromises();
  });
  expect(middle().textContent).toBe("\uE922");
  expect(middle().title).toBe("Maximize");
});

test("a_failed_query_keeps_the_last_known_state", async () => {
  fakeHost.window.maximized = true;
  await show();
  fakeHost.window.isMaximized = () => Promise.reject("no window");
  await act(async () => {
    fakeHost.window.fireResized();
    await flushPromises();
  });
  expect(middle().textContent).toBe("\uE923");
});

test("minimise_and_close_reach_the_window_and_failures_show_nothing", async () => {
  await show();
  fakeHost.window.close = () => Promise.reject("refused");
  fireEvent.click(screen.getByTitle("Minimize"));
  fireEvent.click(screen.getByTitle("Close"));
  await act(flushPromises);
  expect(fakeHost.window.calls).toEqual(["minimize"]);
  expect(middle()).not.toBeNull();
});

test("the_close_button_writes_a_waiting_profiles_save_before_it_closes", async () => {
  const { profileStore } = await import("../model/profileStore");
  const { startAutosave } = await import("../model/settingsAutosave");
  fakeHost.respond("save_profiles", null);
  const stopAutosave = startAutosave();
  await show();
  profileStore.getState().setDefault("edited-just-now");
  fireEvent.click(screen.getByTitle("Close"));
  await act(flushPromises);
  expect(fakeHost.invocations.map((call) => call.cmd)).toEqual(["save_profiles"]);
  expect(JSON.parse(fakeHost.calls("save_profiles")[0].args.contents as string)).toMatchObject({
    defaultProfileId: "edited-just-now",
  });
  expect(fakeHost.window.calls).toEqual(["close"]);
  stopAutosave();
});

test("going_away_ends_the_resize_subscription", async () => {
  const view = await show();
  expect(fakeHost.window.resizeHandlers.size).toBe(1);
  view.unmount();
  expect(fakeHost.window.resizeHandlers.size).toBe(0);
});

test("a_subscription_that_answers_after_going_away_is_ended_at_once", async () => {
  let answer: (stop: () => void) => void = () => {};
  fakeHost.window.onResized = () => new Promise((resolve) => (answer = resolve));
  const view = render(<WindowControls />);
  view.unmount();
  const stop = vi.fn();
  answer(stop);
  await flushPromises();
  expect(stop).toHaveBeenCalledOnce();
});

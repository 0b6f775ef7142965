import { cleanup, fireEvent, render } from "@testing-library/react";
import { act } from "react";
import { localeStore } from "../model/i18n/localeStore";
import { uiStore } from "../model/uiStore";
import { fakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { LinkPrompt } from "./LinkPrompt";

vi.mock("../host", () => import("../test/fakeHost"));

const URL = "https://example.org/a?b=1";
const opened = () => fakeHost.calls("open_external").map((call) => call.args);
const prompt = () => document.querySelector(".link-prompt");

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
  uiStore.getState().closeLinkPrompt();
  render(<LinkPrompt />);
});
afterEach(cleanup);

function ask(url = URL) {
  act(() => uiStore.getState().askToOpenLink(url));
}

it("shows nothing until a link asks, then the whole address with the open button focused", () => {
  expect(prompt()).toBeNull();
  ask();
  expect(prompt()!.querySelector(".link-prompt-url")!.textContent).toBe(URL);
  expect(document.activeElement).toBe(prompt()!.querySelector(".link-prompt-open"));
});

it("opens the address through the host on Open, and closes", async () => {
  ask();
  fireEvent.click(prompt()!.querySelector(".link-prompt-open")!);
  await flushPromises();
  expect(opened()).toEqual([{ url: URL }]);
  expect(prompt()).toBeNull();
});

it.each([
  ["Cancel", () => fireEvent.click(prompt()!.querySelector(".link-prompt-cancel")!)],
  ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
  ["a press outside", () => fireEvent.pointerDown(document.querySelector(".modal-backdrop")!)],
])("%s closes it and opens nothing", async (_, answer) => {
  ask();
  act(answer);
  await flushPromises();
  expect(prompt()).toBeNull();
  expect(opened()).toEqual([]);
});

it("a refused address closes quietly", async () => {
  fakeHost.fail("open_external", "only http(s) urls are allowed");
  ask("https://x");
  fireEvent.click(prompt()!.querySelector(".link-prompt-open")!);
  await flushPromises();
  expect(prompt()).toBeNull();
});

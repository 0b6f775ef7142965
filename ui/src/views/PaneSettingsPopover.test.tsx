import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { localeStore } from "../model/i18n/localeStore";
import { findLeaf, type EnvMutation, type PaneLeaf } from "../model/paneTree";
import { profileStore } from "../model/profileStore";
import { workspaceStore } from "../model/workspaceStore";
import { FakeResizeObserver } from "../terminal/testSupport";
import { fakeHost } from "../test/fakeHost";
import { PaneSettingsPopover, type PaneSettingsPopoverProps } from "./PaneSettingsPopover";

vi.mock("../host", () => import("../test/fakeHost"));

window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;

const LEAF = "leaf-1";

function leaf(): PaneLeaf {
  return findLeaf(workspaceStore.getState().tabs[0].tree, LEAF)!;
}

/** The pane header's box, as the tests lay it out: left, top, width. */
let headerBox = { left: 0, top: 40, width: 500 };

function setup(props: Partial<PaneSettingsPopoverProps> = {}) {
  const onClose = vi.fn();
  const onRestart = vi.fn();
  const outside = vi.fn();
  const anchor = { current: null as HTMLElement | null };
  const all: PaneSettingsPopoverProps = {
    anchor,
    leafId: LEAF,
    profileId: "p1",
    cwd: "",
    startupCommand: "",
    clearAfterStartup: false,
    env: [],
    onClose,
    onRestart,
    ...props,
  };
  const layOut = (header: HTMLElement | null) => {
    anchor.current = header;
    if (header)
      header.getBoundingClientRect = () =>
        DOMRect.fromRect({
          x: headerBox.left,
          y: headerBox.top,
          width: headerBox.width,
          height: 24,
        });
  };
  const tree = (shown: PaneSettingsPopoverProps) => (
    <div className="pane-wrap" onPointerDown={outside}>
      <div className="pane">
        <div className="pane-header" ref={layOut} />
      </div>
      <PaneSettingsPopover {...shown} />
    </div>
  );
  const view = render(tree(all));
  // Drawn in the window's top layer, outside the pane.
  const q = <T extends Element>(selector: string) => document.body.querySelector(selector) as T;
  return {
    view,
    rerender: (shown: PaneSettingsPopoverProps) => view.rerender(tree(shown)),
    all,
    onClose,
    onRestart,
    outside,
    profileSelect: () => q<HTMLSelectElement>("select"),
    cwdField: () => q<HTMLInputElement>(".pane-config input[type=text]"),
    startupField: () => q<HTMLTextAreaElement>("textarea"),
    clearBox: () => q<HTMLInputElement>("input[type=checkbox]"),
    q,
  };
}

beforeEach(() => {
  fakeHost.reset();
  localeStore.setState({ locale: "en" });
  profileStore.setState({
    profiles: [
      { id: "p1", name: "Bash", shellId: "bash" },
      { id: "p2", name: "Zsh", shellId: "zsh" },
    ],
    defaultProfileId: "p1",
  });
  const pane: PaneLeaf = { kind: "leaf", id: LEAF, profileId: "p1", title: "Bash" };
  workspaceStore.setState({
    tabs: [{ id: "tab-1", title: "Bash", tree: pane, activeLeafId: LEAF }],
    activeTabId: "tab-1",
    paneEpoch: {},
  });
});

afterEach(() => {
  cleanup();
  headerBox = { left: 0, top: 40, width: 500 };
});

it("fields_start_from_the_pane_values_and_are_not_seeded_again", () => {
  const env: EnvMutation[] = [{ op: "set", key: "K", value: "V" }];
  const popover = setup({ cwd: "/src", startupCommand: "ls\npwd", clearAfterStartup: true, env });
  expect(popover.cwdField().value).toBe("/src");
  expect(popover.cwdField().placeholder).toBe("Use the profile's value");
  expect(popover.startupField().value).toBe("ls\npwd");
  expect(popover.startupField().rows).toBe(3);
  expect(popover.clearBox().checked).toBe(true);
  expect(popover.q(".pane-env-row input")).toHaveProperty("value", "K");

  popover.rerender({
    ...popover.all,
    cwd: "/other",
    startupCommand: "other",
    clearAfterStartup: false,
  });
  expect(popover.cwdField().value).toBe("/src");
  expect(popover.startupField().value).toBe("ls\npwd");
  expect(popover.clearBox().checked).toBe(true);
});

it("every_edit_is_written_into_the_pane_at_once_and_restarts_nothing", () => {
  const popover = setup({ startupCommand: "make" });
  fireEvent.change(popover.cwdField(), { target: { value: "  " } });
  expect(leaf().cwd).toBe("  ");
  fireEvent.change(popover.startupField(), { target: { value: "" } });
  expect(leaf()).toHaveProperty("startupCommand", "");
  fireEvent.click(popover.clearBox());
  expect(leaf().clearAfterStartup).toBe(true);
  fireEvent.click(popover.clearBox());
  expect(leaf().clearAfterStartup).toBe(false);
  fireEvent.click(popover.q(".pane-env-add"));
  fireEvent.change(popover.q(".pane-env-row input"), { target: { value: "EDITOR" } });
  expect(leaf().env).toEqual([{ op: "set", key: "EDITOR", value: "" }]);
  expect(leaf().profileId).toBe("p1");
  expect(popover.onRestart).not.toHaveBeenCalled();
  expect(popover.onClose).not.toHaveBeenCalled();
});

it("choosing_a_profile_stores_it_and_then_restarts_the_pane", () => {
  const popover = setup();
  const options = [...popover.profileSelect().options].map((o) => [o.value, o.text]);
  expect(options).toEqual([
    ["p1", "Bash"],
    ["p2", "Zsh"],
  ]);
  popover.onRestart.mockImplementation(() => expect(leaf().profileId).toBe("p2"));
  fireEvent.change(popover.profileSelect(), { target: { value: "p2" } });
  expect(popover.onRestart).toHaveBeenCalledTimes(1);
  expect(leaf().profileId).toBe("p2");
});

it("a_profile_that_no_longer_exists_is_shown_first_as_not_found", () => {
  localeStore.setState({ locale: "zh-TW" });
  const popover = setup({ profileId: "gone" });
  const select = popover.profileSelect();
  expect(select.value).toBe("gone");
  expect([...select.options].map((o) => o.text)).toEqual(["gone（找不到）", "Bash", "Zsh"]);
});

it("the_restart_button_restarts_without_changing_the_profile", () => {
  const popover = setup();
  const restart = popover.q<HTMLButtonElement>(".pane-config-foot button");
  expect(restart.textContent).toBe("Restart this pane");
  fireEvent.click(restart);
  expect(popover.onRestart).toHaveBeenCalledTimes(1);
  expect(leaf().profileId).toBe("p1");
});

it("a_press_on_the_backdrop_closes_and_one_inside_stays_inside", () => {
  const popover = setup();
  fireEvent.pointerDown(popover.cwdField());
  expect(popover.onClose).not.toHaveBeenCalled();
  expect(popover.outside).not.toHaveBeenCalled();
  fireEvent.pointerDown(popover.q(".pane-config-backdrop"));
  expect(popover.onClose).toHaveBeenCalledTimes(1);
  expect(popover.outside).not.toHaveBeenCalled();
});

describe("placement", () => {
  const box = () => popoverOf().style;
  const popoverOf = () => document.querySelector(".pane-config") as HTMLElement;

  it("is_drawn_outside_every_pane_hanging_from_the_header_inset_from_the_pane_sides", () => {
    setup();
    expect(popoverOf().parentElement).toBe(document.body);
    expect(popoverOf().closest(".pane")).toBeNull();
    expect([box().left, box().top, box().width]).toEqual(["6px", "64px", "488px"]);
    expect(box().visibility).toBe("");
  });

  it("follows_its_pane_when_the_pane_changes_size_and_flips_above_a_low_header", () => {
    setup();
    Object.defineProperty(popoverOf(), "scrollHeight", { configurable: true, value: 330 });
    headerBox = { left: 500, top: 520, width: 300 };
    act(() => FakeResizeObserver.notify(document.querySelector(".pane")!));
    // 768 px high in jsdom: below the header it would end at 874.
    expect([box().left, box().top, box().width]).toEqual(["506px", "190px", "288px"]);
  });

  it("in_a_hidden_tab_neither_the_popover_nor_its_backdrop_shows", () => {
    const popover = setup();
    popover.q(".pane-wrap").classList.add("hidden");
    act(() => FakeResizeObserver.notify(document.querySelector(".pane")!));
    expect(box().visibility).toBe("hidden");
    expect(popover.q(".pane-config-backdrop")).toBeNull();
  });
});

import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { localeStore } from "../model/i18n/localeStore";
import { findLeaf } from "../model/paneTree";
import { profileStore } from "../model/profileStore";
import { uiStore } from "../model/uiStore";
import { workspaceStore } from "../model/workspaceStore";
import { getSession } from "../terminal/sessionRegistry";
import { FakeResizeObserver } from "../terminal/testSupport";
import { fakeHost } from "../test/fakeHost";
import { flushPromises } from "../test/flush";
import { leaf, row } from "../test/trees";
import { PaneSettingsPopover } from "../views/PaneSettingsPopover";
import { ProfileManager } from "../views/ProfileManager";
import { installShortcuts } from "./shortcuts";

vi.mock("../host", () => import("../test/fakeHost"));
vi.mock("../terminal/sessionRegistry", () => ({ getSession: vi.fn() }));
window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;

// The hidden terminal of the active pane P, behind whatever is open; it records what is pasted into it.
let pastes: string[] = [];
let removeShortcuts = () => {};

beforeEach(() => {
  pastes = [];
  localeStore.setState({ locale: "en" });
  profileStore.setState({
    profiles: [{ id: "p1", name: "Bash", shellId: "bash" }],
    defaultProfileId: "p1",
  });
  workspaceStore.setState({
    tabs: [{ id: "A", title: "A", tree: row(leaf("P"), leaf("Q")), activeLeafId: "P" }],
    activeTabId: "A",
  });
  vi.mocked(getSession).mockImplementation((paneId) =>
    paneId === "P"
      ? ({
          term: { getSelection: () => "", paste: (text: string) => pastes.push(text) },
        } as unknown as ReturnType<typeof getSession>)
      : undefined,
  );
  // The clipboard as the window shell reads it.
  fakeHost.reset();
  fakeHost.respond("clipboard.read_text", async () => "/srv/pasted");
  removeShortcuts = installShortcuts();
});

afterEach(() => {
  removeShortcuts();
  cleanup();
});

/** A key-down of Ctrl+Shift (and Alt when asked) with `code`, sent to the element that has the keys. */
function chord(code: string, { ctrl = true, alt = false } = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", {
    code,
    ctrlKey: ctrl,
    shiftKey: true,
    altKey: alt,
    bubbles: true,
    cancelable: true,
  });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event;
}

const paneSettings = (
  <PaneSettingsPopover
    anchor={{ current: document.body }}
    leafId="P"
    profileId="p1"
    cwd=""
    startupCommand=""
    clearAfterStartup={false}
    env={[]}
    onClose={() => {}}
    onRestart={() => {}}
  />
);

test.each([
  ["Ctrl+Shift+W", "KeyW", {}],
  ["Ctrl+Shift+T", "KeyT", {}],
  ["Alt+Shift+=", "Equal", { ctrl: false, alt: true }],
  ["Ctrl+Shift+F", "KeyF", {}],
])(
  "with the profile manager's name field focused, %s acts on nothing behind it",
  (_, code, mods) => {
    render(<ProfileManager onClose={() => {}} />);
    const name = document.querySelector<HTMLInputElement>(".pm-form input")!;
    name.focus();
    const before = workspaceStore.getState().tabs;
    const event = chord(code, mods);
    expect(workspaceStore.getState().tabs).toBe(before);
    expect(uiStore.getState().searchPaneId).toBeNull();
    // Left to the field, as any other key.
    expect(event.defaultPrevented).toBe(false);
  },
);

test("Ctrl+Shift+V in a pane-settings field pastes into the field, not the terminal behind it", async () => {
  render(paneSettings);
  const cwd = document.querySelector<HTMLInputElement>(".pane-config input[type=text]")!;
  cwd.focus();
  const event = chord("KeyV");
  await act(flushPromises);
  expect(event.defaultPrevented).toBe(true);
  expect(pastes).toEqual([]);
  expect(cwd.value).toBe("/srv/pasted");
  // Stored as if typed.
  expect(findLeaf(workspaceStore.getState().tabs[0].tree, "P")?.cwd).toBe("/srv/pasted");
});

test("once the overlay has gone, the shortcuts act again", () => {
  const view = render(paneSettings);
  view.unmount();
  document.body.focus();
  chord("KeyT");
  expect(workspaceStore.getState().tabs).toHaveLength(2);
});

import { cleanup, fireEvent, render } from "@testing-library/react";
import { useRef, type ReactElement } from "react";
import { returnFocusSoon } from "../keyboard/paneFocus";
import { localeStore } from "../model/i18n/localeStore";
import { profileStore } from "../model/profileStore";
import { uiStore } from "../model/uiStore";
import { FakeResizeObserver } from "../terminal/testSupport";
import { AboutDialog } from "./AboutDialog";
import { AppContextMenu } from "./AppContextMenu";
import { PaneSettingsPopover } from "./PaneSettingsPopover";
import { ProfileManager } from "./ProfileManager";
import { ProfileMenu } from "./ProfileMenu";

vi.mock("../host", () => import("../test/fakeHost"));
window.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
vi.mock("../keyboard/paneFocus", () => ({ returnFocusSoon: vi.fn() }));

function MenuInStrip({ onClose }: { onClose: () => void }) {
  const anchor = useRef<HTMLDivElement>(null);
  return (
    <div ref={anchor}>
      <ProfileMenu
        anchor={anchor}
        toggle={anchor}
        tabCount={1}
        onAddTab={() => {}}
        onManage={() => {}}
        onClose={onClose}
      />
    </div>
  );
}

/** Opens the context menu; `onClose` hears of it closing. */
function openContextMenu(onClose: () => void): ReactElement {
  uiStore.setState({ contextMenu: { x: 10, y: 10 } });
  const unsubscribe = uiStore.subscribe((state) => {
    if (state.contextMenu !== null) return;
    unsubscribe();
    onClose();
  });
  return <AppContextMenu />;
}

const overlays: [string, (onClose: () => void) => ReactElement][] = [
  ["the_about_box", (onClose) => <AboutDialog onClose={onClose} />],
  ["the_profile_manager", (onClose) => <ProfileManager onClose={onClose} />],
  ["the_context_menu", openContextMenu],
  ["the_new_tab_menu", (onClose) => <MenuInStrip onClose={onClose} />],
  [
    "the_pane_settings",
    (onClose) => (
      <PaneSettingsPopover
        anchor={{ current: document.body }}
        leafId="leaf-1"
        profileId="p1"
        cwd=""
        startupCommand=""
        clearAfterStartup={false}
        env={[]}
        onClose={onClose}
        onRestart={() => {}}
      />
    ),
  ],
];

beforeEach(() => {
  localeStore.setState({ locale: "en" });
  profileStore.setState({
    profiles: [{ id: "p1", name: "Bash", shellId: "bash" }],
    defaultProfileId: "p1",
  });
  vi.mocked(returnFocusSoon).mockClear();
});

afterEach(() => {
  cleanup();
  document.querySelectorAll("textarea.behind").forEach((el) => el.remove());
});

describe.each(overlays)("%s", (_, overlay) => {
  test("escape_closes_it_and_never_reaches_the_terminal_behind_it", () => {
    // Stands for the terminal that had the keys when the overlay opened.
    const terminal = Object.assign(document.createElement("textarea"), { className: "behind" });
    document.body.append(terminal);
    const typed = vi.fn();
    terminal.addEventListener("keydown", typed);
    const onClose = vi.fn();
    render(overlay(onClose));

    terminal.addEventListener("keypress", typed);
    const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    terminal.dispatchEvent(escape);
    // The web view follows Escape's key-down with a key press, which a terminal would type.
    fireEvent.keyPress(terminal, { key: "Escape", charCode: 27 });
    fireEvent.keyUp(terminal, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(typed).not.toHaveBeenCalled();
    expect(escape.defaultPrevented).toBe(true);
    // The key after it is typed as usual.
    fireEvent.keyPress(terminal, { key: "Escape", charCode: 27 });
    expect(typed).toHaveBeenCalledTimes(1);
    typed.mockClear();

    fireEvent.keyDown(terminal, { key: "a" });
    expect(typed).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test("counts_itself_open_while_shown_so_the_workspace_leaves_the_keys_to_it", () => {
    const view = render(overlay(() => {}));
    expect(uiStore.getState().openOverlays).toBe(1);
    view.unmount();
    expect(uiStore.getState().openOverlays).toBe(0);
  });

  test("once_it_has_gone_the_active_pane_takes_the_keys_again", () => {
    const view = render(overlay(() => {}));
    expect(returnFocusSoon).not.toHaveBeenCalled();
    view.unmount();
    expect(returnFocusSoon).toHaveBeenCalledTimes(1);
    // Closed, it no longer catches Escape.
    const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    document.body.dispatchEvent(escape);
    expect(escape.defaultPrevented).toBe(false);
  });
});

test.each([
  ["the_about_box", <AboutDialog onClose={() => {}} />, ".about-dialog"],
  ["the_profile_manager", <ProfileManager onClose={() => {}} />, ".profile-manager"],
])("%s_takes_the_keyboard_focus_when_it_opens", (_, dialog, box) => {
  render(dialog);
  expect(document.activeElement).toBe(document.querySelector(box));
});

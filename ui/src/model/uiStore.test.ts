type UiModule = typeof import("./uiStore");

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

/** A fresh store, as at the start of the page, over the given stored font size. */
async function start(stored: string | null): Promise<UiModule> {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem("paneloom.fontSize", stored);
  return import("./uiStore");
}

describe("font size", () => {
  test.each<[string | null, number]>([
    [null, 14],
    ["", 14],
    ["big", 14],
    ["7", 14],
    ["33", 14],
    ["7.99", 14],
    ["Infinity", 14],
    ["NaN", 14],
    ["20", 20],
    ["13.5", 13.5],
    ["8", 8],
    ["32", 32],
  ])("stored_%j_starts_at_%d", async (stored, expected) => {
    const { uiStore } = await start(stored);
    expect(uiStore.getState().fontSize).toBe(expected);
    // Nothing is written back at start.
    expect(localStorage.getItem("paneloom.fontSize")).toBe(stored);
  });

  test("unreadable_storage_starts_at_14", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    const { uiStore } = await start(null);
    expect(uiStore.getState().fontSize).toBe(14);
  });

  test.each<[string, number, number, string]>([
    ["13.5", 1, 14.5, "14.5"],
    ["14", -1, 13, "13"],
    ["31.5", 1, 32, "32"],
    ["8.5", -1, 8, "8"],
  ])("from_%s_bump_%d_gives_%d_stored_as_%s", async (stored, delta, size, text) => {
    const { uiStore } = await start(stored);
    uiStore.getState().bumpFontSize(delta);
    expect(uiStore.getState().fontSize).toBe(size);
    expect(localStorage.getItem("paneloom.fontSize")).toBe(text);
  });

  test.each<[string, number]>([
    ["32", 1],
    ["8", -1],
  ])("at_%s_bump_%d_changes_and_stores_nothing", async (stored, delta) => {
    const { uiStore } = await start(stored);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const listener = vi.fn();
    uiStore.subscribe(listener);
    uiStore.getState().bumpFontSize(delta);
    expect(uiStore.getState().fontSize).toBe(Number(stored));
    expect(setItem).not.toHaveBeenCalled();
    expect(listener).not.toHaveBeenCalled();
  });

  test("reset_stores_14_even_at_14", async () => {
    const { uiStore } = await start(null);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    uiStore.getState().resetFontSize();
    expect(setItem).toHaveBeenCalledWith("paneloom.fontSize", "14");
    expect(uiStore.getState().fontSize).toBe(14);
  });

  test("a_failed_store_still_changes_the_size", async () => {
    const { uiStore } = await start("20");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    uiStore.getState().bumpFontSize(2);
    expect(uiStore.getState().fontSize).toBe(22);
  });
});

describe("search, context menu and about box", () => {
  test("at_most_one_search_bar_is_open", async () => {
    const { uiStore } = await start(null);
    const s = () => uiStore.getState();
    s().openSearch("pane-1");
    s().openSearch("pane-2");
    expect(s().searchPaneId).toBe("pane-2");
    s().closeSearch();
    expect(s().searchPaneId).toBeNull();
  });

  test("context_menu_and_about_open_and_close", async () => {
    const { uiStore } = await start(null);
    const s = () => uiStore.getState();
    expect([s().contextMenu, s().aboutOpen]).toEqual([null, false]);
    s().openContextMenu({ x: 12, y: 34 });
    expect(s().contextMenu).toEqual({ x: 12, y: 34 });
    s().openAbout();
    s().closeContextMenu();
    expect([s().contextMenu, s().aboutOpen]).toEqual([null, true]);
    s().closeAbout();
    expect(s().aboutOpen).toBe(false);
  });
});

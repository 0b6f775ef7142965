// A model imported afresh has no host until the wiring hands it one.
beforeEach(() => vi.resetModules());

test("a_model_asked_for_its_host_before_the_wiring_handed_one_throws", async () => {
  const { modelHost } = await import("./hostPort");
  expect(() => modelHost()).toThrow("connectModelHost was not called");
});

test("a_failed_detection_without_a_host_keeps_the_fallback_shells", async () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  const { shellCatalog } = await import("./shellCatalog");
  const before = shellCatalog.getState().shells;
  await shellCatalog.getState().load();
  expect(shellCatalog.getState().shells).toBe(before);
  vi.restoreAllMocks();
});

import type * as Host from "../host";
import { flushPromises } from "./flush";
import * as fake from "./fakeHost";
import { Channel, fakeHost, getCurrentWindow, invoke } from "./fakeHost";

type HostModule = typeof Host;
/** What code outside a class reaches of its objects: its private parts left out. */
type PublicFace<T> = { [K in keyof T]: T[K] };
/** The host module as the code under test uses it, its channel class by its public face. */
type HostAsUsed = Omit<HostModule, "Channel"> & {
  Channel: new (
    ...args: ConstructorParameters<HostModule["Channel"]>
  ) => PublicFace<InstanceType<HostModule["Channel"]>>;
};

beforeEach(() => fakeHost.reset());

test("the_fake_offers_every_export_of_the_host_module_typed_alike", async () => {
  // The type checker holds the types: the fake must fit where the host module is used.
  const asHost: HostAsUsed = fake;
  const host: Record<string, unknown> = await import("../host");
  const offered: Record<string, unknown> = asHost;
  for (const [name, value] of Object.entries(host))
    expect(typeof offered[name], name).toBe(typeof value);
  expect(Object.keys(host)).toContain("getCurrentWindow");
});

describe("fake host commands", () => {
  test("an_unanswered_call_waits_until_the_test_settles_it", async () => {
    const answer = invoke<string>("load_workspace", { a: 1 });
    const seen = vi.fn();
    answer.then(seen);
    await flushPromises();
    expect(seen).not.toHaveBeenCalled();
    const [call] = fakeHost.pending("load_workspace");
    expect(call.args).toEqual({ a: 1 });
    call.resolve("text");
    await flushPromises();
    expect(seen).toHaveBeenCalledWith("text");
    expect(fakeHost.pending("load_workspace")).toEqual([]);
    expect(fakeHost.calls("load_workspace")).toHaveLength(1);
  });

  test("responders_answer_values_functions_and_rejections", async () => {
    fakeHost.respond("detect_shells", []);
    fakeHost.respond("echo", (args: Record<string, unknown>) => args.x);
    fakeHost.fail("kill_pty", "pane not found");
    await expect(invoke("detect_shells")).resolves.toEqual([]);
    await expect(invoke("echo", { x: 5 })).resolves.toBe(5);
    await expect(invoke("kill_pty", { paneId: "p" })).rejects.toBe("pane not found");
    expect(fakeHost.invocations.map((c) => c.cmd)).toEqual(["detect_shells", "echo", "kill_pty"]);
  });
});

describe("fake channels", () => {
  test("push_resolves_after_the_handler_s_promise_and_a_closed_channel_drops_messages", async () => {
    const channel = new Channel<number>();
    const handled: number[] = [];
    let release!: () => void;
    channel.onmessage = (n) =>
      new Promise<void>((resolve) => {
        handled.push(n);
        release = resolve;
      });
    const delivered = vi.fn();
    channel.push(1).then(delivered);
    await flushPromises();
    expect(handled).toEqual([1]);
    expect(delivered).not.toHaveBeenCalled();
    release();
    await flushPromises();
    expect(delivered).toHaveBeenCalled();
    expect(channel.acknowledged).toBe(1);
    channel.close();
    await channel.push(2);
    expect(handled).toEqual([1]);
    expect(fakeHost.channels).toEqual([channel]);
    expect(JSON.stringify({ onOutput: channel })).toBe(
      `{"onOutput":"__PANELOOM_CHANNEL__:${channel.id}"}`,
    );
  });
});

test("the_fake_window_records_operations_and_resize_subscriptions", async () => {
  const win = getCurrentWindow();
  const resized = vi.fn();
  const unlisten = await win.onResized(resized);
  await win.toggleMaximize();
  expect(await win.isMaximized()).toBe(true);
  win.fireResized();
  unlisten();
  win.fireResized();
  expect(resized).toHaveBeenCalledTimes(1);
  expect(win.calls).toEqual(["toggleMaximize"]);
});

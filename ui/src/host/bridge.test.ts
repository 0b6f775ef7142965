import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in for the shell's posting function: records every call and answers through `respond`.
interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

let calls: Call[];
let respond: (call: Call) => unknown;

type HostWindow = Window & {
  __paneloomPost?: (text: string) => Promise<unknown>;
  __paneloomDeliver?: (
    batch: Record<string, (string | { p: string; b: string; s: string })[]>,
  ) => void;
  __paneloomEvent?: (name: string, payload: unknown) => void;
};
const hostWindow = window as HostWindow;

async function loadHost() {
  vi.resetModules();
  return import("./index");
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const callsOf = (cmd: string) => calls.filter((call) => call.cmd === cmd);

beforeEach(() => {
  calls = [];
  respond = () => "null";
  hostWindow.__paneloomPost = async (text: string) => {
    const call = JSON.parse(text) as Call;
    calls.push(call);
    return respond(call);
  };
});

afterEach(() => {
  delete hostWindow.__paneloomPost;
  vi.restoreAllMocks();
});

describe("invoke", () => {
  it("sends the name and arguments as JSON and resolves with the parsed answer", async () => {
    const host = await loadHost();
    respond = () => JSON.stringify([{ id: "pwsh" }]);
    await expect(host.invoke("detect_shells", { a: 1 })).resolves.toEqual([{ id: "pwsh" }]);
    expect(calls).toEqual([{ cmd: "detect_shells", args: { a: 1 } }]);
  });

  it("rejects with the shell's error text, not an Error", async () => {
    const host = await loadHost();
    respond = () => {
      throw new Error("Command nope not found");
    };
    await expect(host.invoke("nope")).rejects.toBe("Command nope not found");
  });

  it("rejects when the page runs outside the window shell", async () => {
    delete hostWindow.__paneloomPost;
    const host = await loadHost();
    await expect(host.invoke("detect_shells")).rejects.toBe("the window shell is not available");
  });
});

describe("Channel", () => {
  it("hands the messages of a batch to onmessage in order and acknowledges them in one call", async () => {
    const host = await loadHost();
    const channel = new host.Channel<{ n: number }>();
    const other = new host.Channel<{ n: number }>();
    const seen: number[] = [];
    channel.onmessage = (message) => void seen.push(message.n);
    other.onmessage = (message) => void seen.push(100 + message.n);

    hostWindow.__paneloomDeliver!({
      [channel.id]: ['{"n":1}', '{"n":2}', '{"n":3}'],
      [other.id]: ['{"n":1}'],
    });
    await flush();

    expect(seen).toEqual([1, 2, 3, 101]);
    expect(callsOf("channel.ack")).toEqual([
      { cmd: "channel.ack", args: { acks: { [channel.id]: 3, [other.id]: 1 } } },
    ]);
  });

  it("reads each message with the channel's own reader", async () => {
    const host = await loadHost();
    const channel = new host.Channel<string>((message) => JSON.stringify(message));
    const seen: string[] = [];
    channel.onmessage = (message) => void seen.push(message);

    const carried = { p: '{"b":', b: "AAE=", s: "}" };
    hostWindow.__paneloomDeliver!({ [channel.id]: ["abc", carried] });
    await flush();

    expect(seen).toEqual(['"abc"', JSON.stringify(carried)]);
  });

  it.each([
    ["", []],
    ["AA==", [0]],
    ["AP8=", [0, 255]],
    ["aGVsbG8=", [104, 101, 108, 108, 111]],
    ["G1sxbQ==", [27, 91, 49, 109]],
  ])("reads bytes carried as %s as the JSON text of their array", async (b, bytes) => {
    const host = await loadHost();
    const channel = new host.Channel<{ type: string; bytes: number[] }>();
    const seen: unknown[] = [];
    channel.onmessage = (message) => void seen.push(message);

    hostWindow.__paneloomDeliver!({ [channel.id]: [{ p: '{"type":"x","bytes":', b, s: "}" }] });
    await flush();

    expect(seen).toEqual([{ type: "x", bytes }]);
    expect(callsOf("channel.ack")).toHaveLength(1);
  });

  it("acknowledges a message only after the promise onmessage returned has settled", async () => {
    const host = await loadHost();
    const channel = new host.Channel<string>();
    const pending: Array<() => void> = [];
    channel.onmessage = () => new Promise<void>((resolve) => pending.push(resolve));

    hostWindow.__paneloomDeliver!({ [channel.id]: ['"a"', '"b"'] });
    await flush();
    expect(callsOf("channel.ack")).toEqual([]);

    pending[0]();
    await flush();
    expect(callsOf("channel.ack").map((call) => call.args)).toEqual([
      { acks: { [channel.id]: 1 } },
    ]);
  });

  it("acknowledges messages whose handler threw or rejected, and unreadable ones", async () => {
    const host = await loadHost();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const channel = new host.Channel<string>();
    channel.onmessage = (message) => {
      if (message === "throw") throw new Error("boom");
      return Promise.reject(new Error("later"));
    };

    hostWindow.__paneloomDeliver!({ [channel.id]: ['"throw"', '"reject"', "{not json"] });
    await flush();

    const total = callsOf("channel.ack").reduce(
      (sum, call) => sum + (call.args.acks as Record<string, number>)[channel.id],
      0,
    );
    expect(total).toBe(3);
  });

  it("tells the shell when it closes and ignores what still arrives", async () => {
    const host = await loadHost();
    const channel = new host.Channel<string>();
    const seen: string[] = [];
    channel.onmessage = (message) => void seen.push(message);

    channel.close();
    channel.close();
    hostWindow.__paneloomDeliver!({ [channel.id]: ['"late"'] });
    await flush();

    expect(seen).toEqual([]);
    expect(callsOf("channel.close")).toEqual([{ cmd: "channel.close", args: { id: channel.id } }]);
    expect(callsOf("channel.ack")).toEqual([]);
  });

  it("ignores late messages of an earlier closed channel while a later one goes on", async () => {
    const host = await loadHost();
    const earlier = new host.Channel<string>();
    const later = new host.Channel<string>();
    const seen: string[] = [];
    later.onmessage = (message) => void seen.push(message);

    earlier.close();
    hostWindow.__paneloomDeliver!({ [earlier.id]: ['"late"'], [later.id]: ['"on"'] });
    await flush();

    expect(seen).toEqual(["on"]);
    expect(callsOf("channel.close")).toEqual([{ cmd: "channel.close", args: { id: earlier.id } }]);
    expect(callsOf("channel.ack")).toEqual([
      { cmd: "channel.ack", args: { acks: { [later.id]: 1 } } },
    ]);
  });

  it("closes, at the shell, a channel that the page never created", async () => {
    await loadHost();
    hostWindow.__paneloomDeliver!({ "77": ['"x"'] });
    await flush();
    expect(callsOf("channel.close")).toEqual([{ cmd: "channel.close", args: { id: 77 } }]);
  });

  it("serialises to the shell's channel reference", async () => {
    const host = await loadHost();
    const channel = new host.Channel<unknown>();
    expect(JSON.stringify({ onOutput: channel })).toBe(
      `{"onOutput":"__PANELOOM_CHANNEL__:${channel.id}"}`,
    );
  });
});

describe("window", () => {
  it.each([
    ["isMaximized", "window.is_maximized"],
    ["minimize", "window.minimize"],
    ["toggleMaximize", "window.toggle_maximize"],
    ["close", "window.close"],
    ["startDragging", "window.start_dragging"],
  ] as const)("%s calls %s", async (operation, cmd) => {
    const host = await loadHost();
    respond = () => (cmd === "window.is_maximized" ? "true" : "null");
    const answer = await host.getCurrentWindow()[operation]();
    expect(calls).toEqual([{ cmd, args: {} }]);
    if (operation === "isMaximized") expect(answer).toBe(true);
  });

  it("subscribes to resizes once, calls every handler, and unsubscribes after the last", async () => {
    const host = await loadHost();
    const win = host.getCurrentWindow();
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = await win.onResized(first);
    const stopSecond = await win.onResized(second);
    expect(callsOf("event.listen")).toEqual([
      { cmd: "event.listen", args: { event: "window.resized" } },
    ]);

    hostWindow.__paneloomEvent!("window.resized", { width: 800, height: 600 });
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);

    stopFirst();
    stopFirst();
    expect(callsOf("event.unlisten")).toEqual([]);
    hostWindow.__paneloomEvent!("window.resized", {});
    expect(first).toHaveBeenCalledTimes(1);

    stopSecond();
    expect(callsOf("event.unlisten")).toEqual([
      { cmd: "event.unlisten", args: { event: "window.resized" } },
    ]);
  });

  it("rejects the subscription with the shell's refusal", async () => {
    const host = await loadHost();
    respond = () => {
      throw new Error("event.listen not allowed on window main");
    };
    await expect(host.getCurrentWindow().onResized(() => {})).rejects.toBe(
      "event.listen not allowed on window main",
    );
  });
});

describe("clipboard", () => {
  it("reads the text through the window shell, not the web view", async () => {
    const host = await loadHost();
    const webViewRead = vi.fn(async () => "");
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { readText: webViewRead, writeText: vi.fn(async () => {}) },
    });
    respond = () => JSON.stringify("from an X program");
    await expect(host.clipboard.readText()).resolves.toBe("from an X program");
    expect(calls).toEqual([{ cmd: "clipboard.read_text", args: {} }]);
    expect(webViewRead).not.toHaveBeenCalled();
  });

  it("rejects a read with the shell's refusal", async () => {
    const host = await loadHost();
    respond = () => {
      throw new Error("clipboard.read_text not allowed on window main");
    };
    await expect(host.clipboard.readText()).rejects.toBe(
      "clipboard.read_text not allowed on window main",
    );
  });
});

describe("drag region", () => {
  function press(target: Element, init: MouseEventInit) {
    target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init }));
  }

  it.each([
    [
      "a primary press on the marked element",
      "region",
      { button: 0, detail: 1 },
      ["window.start_dragging"],
    ],
    ["a double press on it", "region", { button: 0, detail: 2 }, ["window.drag_region_maximize"]],
    [
      "a third press of a triple click",
      "region",
      { button: 0, detail: 3 },
      ["window.start_dragging"],
    ],
    ["a press on a button inside it", "button", { button: 0, detail: 1 }, []],
    ["a double press inside it", "button", { button: 0, detail: 2 }, []],
    ["a secondary press on it", "region", { button: 2, detail: 1 }, []],
    ["a middle press on it", "region", { button: 1, detail: 1 }, []],
  ] as const)("%s", async (_name, where, init, expected) => {
    const host = await loadHost();
    document.body.innerHTML = `<div id="region" ${host.DRAG_REGION_ATTRIBUTE}=""><button id="button">x</button></div>`;
    press(document.getElementById(where)!, init);
    await flush();
    expect(calls.map((call) => call.cmd)).toEqual(expected);
  });
});

// The engine of the stand-in WebView2 Runtime: the program's WebView2Loader.dll (the stand-in) connects
// here over TCP on 127.0.0.1, one connection per environment, and each of its views is a page of
// Chromium in a browser context of its own. JSON lines both ways; see README.md beside this folder.
import { createServer } from "node:net";
import { launchBrowser, treeMemory } from "./browser.mjs";
import { deliveryOf, pageShim, postBinding } from "./page_shim.mjs";
import { within } from "../../e2e/lib/wait.mjs";

// A Windows desktop's Edge, which the page looks for to pick its shells.
export const edgeUserAgent =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) " +
  "Chrome/156.0.0.0 Safari/537.36 Edg/156.0.0.0";

// PANELOOM_STAND_IN_TRACE=1: every line both ways on standard error, for finding what hangs.
const trace = process.env.PANELOOM_STAND_IN_TRACE === "1";

// How long a request or navigation waits for the program's handler before the engine gives up on it.
const handlerBound = 60000;

class View {
  constructor(connection, id) {
    this.connection = connection;
    this.id = id;
    this.page = null;
    this.cdp = null;
    this.closed = false;
    /** The program's scripts by id: its source, and the browser's id once armed. */
    this.scripts = new Map();
    /** The web messages the page posted, as JSON texts, oldest first. */
    this.messages = [];
    /** Each document made in the view: its address and how many of the program's scripts it ran. */
    this.documents = [];
    /** What ExecuteScript gave: the count, and each script that threw with its exception. */
    this.executed = 0;
    this.thrown = [];
    this.results = [];
    this.navigations = [];
    /** The requests the program answered: address, status, reason and headers. */
    this.served = [];
    this.newWindows = [];
    this.bounds = null;
    this.nextNavigation = 1;
    /** The page's process crashed and has not been made again. */
    this.crashed = false;
    /** The address of the last document that was no error page. */
    this.address = null;
  }

  send(message) {
    this.connection.send({ ...message, view: this.id });
  }

  /** Asks the program's handler (an event with a token) and resolves with its answer. */
  ask(event) {
    return within(
      new Promise((resolve) => {
        const token = this.connection.nextToken++;
        this.connection.waiting.set(token, resolve);
        this.send({ ...event, token });
      }),
      handlerBound,
      `the program's answer to ${event.event} of ${event.url}`,
    );
  }

  async open(context) {
    this.context = context;
    // Not a window the page opened: the page event of this one is passed over.
    this.connection.opening++;
    const page = await context
      .newPage()
      .finally(() => this.connection.opening--);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Page.enable");
    cdp.on("Page.frameNavigated", ({ frame }) => {
      if (frame.parentId || page !== this.page) return;
      const armed = [...this.scripts.values()].filter(
        (script) => script.armed,
      ).length;
      this.documents.push({ url: frame.url, scripts: armed });
      if (!frame.url.startsWith("chrome-error:")) this.address = frame.url;
      this.send({
        event: "content_loading",
        url: frame.url,
        error_page: frame.url.startsWith("chrome-error:"),
        navigation: this.nextNavigation - 1,
      });
    });
    page.on("crash", () => {
      if (page !== this.page) return;
      this.crashed = true;
      this.connection.engine.note({
        kind: "render_process_crashed",
        view: this.id,
      });
      this.send({ event: "render_process_exited" });
    });
    this.page = page;
    this.cdp = cdp;
  }

  /**
   * After a crash the page's process is made again for the next navigation, as WebView2 does: here a
   * new page of the same context, with the program's scripts in place.
   */
  async revive() {
    const crashed = this.page;
    this.crashed = false;
    await this.open(this.context);
    crashed.close().catch(() => {});
    for (const script of this.scripts.values())
      if (script.armed)
        script.armed = this.cdp
          .send("Page.addScriptToEvaluateOnNewDocument", {
            source: script.source,
          })
          .then(({ identifier }) => identifier);
    if (this.bounds) this.perform(this.bounds);
  }

  /** Runs a command of the program's; in the order they came, none waiting for the page's answer. */
  async perform(message) {
    switch (message.op) {
      case "navigate":
        if (this.crashed) await this.revive();
        this.cdp.send("Page.navigate", { url: message.url }).catch(() => {});
        return;
      case "reload":
        if (this.crashed) {
          await this.revive();
          if (this.address)
            this.cdp
              .send("Page.navigate", { url: this.address })
              .catch(() => {});
          return;
        }
        this.cdp.send("Page.reload", {}).catch(() => {});
        return;
      case "bounds":
        // Not awaited: a resize may wait on a document that waits on the program's answers.
        this.bounds = message;
        this.cdp
          .send("Emulation.setDeviceMetricsOverride", {
            width: Math.max(1, message.width),
            height: Math.max(1, message.height),
            deviceScaleFactor: 1,
            mobile: false,
          })
          .catch(() => {});
        return;
      case "add_script":
        this.scripts.set(message.script, {
          source: message.source,
          armed: null,
        });
        // Completed later, never within the call; a journey may hold the completion back.
        setTimeout(
          () => this.connection.send({ reply: message.id }),
          this.connection.engine.scriptDelayMs,
        );
        return;
      case "arm_script": {
        // Sent before whatever the program answers next (the navigation it lets go on), not awaited:
        // the browser answers it only once a pending navigation has gone on.
        const script = this.scripts.get(message.script);
        if (!script) return;
        script.armed = this.cdp
          .send("Page.addScriptToEvaluateOnNewDocument", {
            source: script.source,
          })
          .then(({ identifier }) => identifier);
        return;
      }
      case "remove_script": {
        const script = this.scripts.get(message.script);
        this.scripts.delete(message.script);
        if (script?.armed)
          this.cdp
            .send("Page.removeScriptToEvaluateOnNewDocument", {
              identifier: await script.armed,
            })
            .catch(() => {});
        return;
      }
      case "execute":
        this.execute(message);
        return;
      case "post":
        this.cdp
          .send("Runtime.evaluate", { expression: deliveryOf(message.json) })
          .catch(() => {});
        return;
      case "close":
        this.closed = true;
        await this.page.close().catch(() => {});
        return;
      default:
        return;
    }
  }

  execute(message) {
    this.executed++;
    this.cdp
      .send("Runtime.evaluate", {
        expression: message.source,
        returnByValue: true,
      })
      .then(
        ({ result, exceptionDetails }) => {
          if (exceptionDetails) {
            // WebView2 completes a script that threw with S_OK and "null".
            this.thrown.push({
              script: message.source.slice(0, 200),
              exception:
                exceptionDetails.exception?.description ??
                exceptionDetails.text,
            });
            return "null";
          }
          return result.value === undefined
            ? "null"
            : JSON.stringify(result.value);
        },
        () => undefined,
      )
      .then((result) => {
        if (result !== undefined && this.results.length < 1000)
          this.results.push(result);
        this.connection.send(
          result === undefined
            ? { reply: message.id, error: "the page is gone" }
            : { reply: message.id, result },
        );
      });
  }

  /** A request of one of this connection's pages, as WebView2 sees it. */
  async route(route) {
    const request = route.request();
    const frame = frameOf(request);
    // A new window's first request comes before its frame exists.
    if (!frame || frame.page() !== this.page) return this.routePopup(route);
    const page = frame.page();
    if (request.isNavigationRequest() && frame === page.mainFrame()) {
      const navigation = this.nextNavigation++;
      this.navigations.push(request.url());
      const decided = await this.ask({
        event: "navigation_starting",
        url: request.url(),
        redirected: request.redirectedFrom() !== null,
        navigation,
      });
      if (decided.cancel) return route.abort("aborted");
    }
    const answer = await this.ask({
      event: "request",
      url: request.url(),
      method: request.method(),
      type: request.resourceType(),
    });
    if (answer.action !== "fulfill") return route.abort("internetdisconnected");
    const headers = {};
    for (const { name, value } of answer.headers) headers[name] = value;
    this.served.push({
      url: request.url(),
      status: answer.status,
      reason: answer.reason,
      headers,
    });
    return route.fulfill({
      status: answer.status,
      headers,
      body: Buffer.from(answer.body, "hex"),
    });
  }

  /** A window the page opened: NewWindowRequested decides whether it may exist. */
  async routePopup(route) {
    const request = route.request();
    const decided = await this.ask({
      event: "new_window",
      url: request.url(),
      user_initiated: true,
    });
    this.newWindows.push({ url: request.url(), handled: decided.handled });
    await route.abort("aborted");
    if (decided.handled) this.connection.refuse();
    else
      this.connection.engine.note({
        kind: "window_opened",
        url: request.url(),
      });
  }
}

/** The frame of a request, or null for a new window's first one (whose frame is not made yet). */
function frameOf(request) {
  try {
    return request.frame();
  } catch {
    return null;
  }
}

class Connection {
  constructor(engine, socket) {
    this.engine = engine;
    this.socket = socket;
    this.views = new Map();
    this.waiting = new Map();
    this.nextToken = 1;
    this.queue = Promise.resolve();
    this.context = null;
    this.pid = null;
    /** Windows the page opened that are not views, and how many refused ones are still to close. */
    this.popups = [];
    this.refused = 0;
    this.opening = 0;
    let buffer = "";
    socket.setEncoding("utf8");
    socket.on("data", (chunk) => {
      buffer += chunk;
      for (let end; (end = buffer.indexOf("\n")) >= 0;) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        let message;
        try {
          message = JSON.parse(line);
        } catch {
          continue;
        }
        this.receive(message);
      }
    });
    socket.on("error", () => {});
    socket.on("close", () => this.end());
  }

  /** Closes a window whose NewWindowRequested was handled, once it exists. */
  refuse() {
    this.refused++;
    this.closeRefused();
  }

  closeRefused() {
    while (this.refused > 0 && this.popups.length > 0) {
      this.refused--;
      this.popups
        .shift()
        .close()
        .catch(() => {});
    }
  }

  send(message) {
    if (trace)
      process.stderr.write(
        `engine> ${JSON.stringify(message).slice(0, 300)}\n`,
      );
    if (!this.socket.destroyed)
      this.socket.write(JSON.stringify(message) + "\n");
  }

  receive(message) {
    if (trace)
      process.stderr.write(
        `engine< ${JSON.stringify(message).slice(0, 300)}\n`,
      );
    switch (message.op) {
      case "record":
        this.engine.note(message);
        return;
      case "navigation_decided":
      case "request_answered":
      case "new_window_decided": {
        const resolve = this.waiting.get(message.token);
        this.waiting.delete(message.token);
        // After what came before it (a script armed before a navigation goes on must be in place).
        this.queue = this.queue.then(() => resolve?.(message));
        return;
      }
      default:
        this.queue = this.queue
          .then(() => this.perform(message))
          .catch((error) => this.engine.fault(error));
    }
  }

  async perform(message) {
    if (message.op === "hello") {
      this.pid = message.pid;
      return;
    }
    if (message.op === "create_view") {
      try {
        const view = await this.engine.createView(this);
        this.send({ reply: message.id, view: view.id });
      } catch (error) {
        this.engine.fault(error);
        this.send({ reply: message.id, error: String(error.message ?? error) });
      }
      return;
    }
    const view = this.views.get(message.view);
    if (view && !view.closed) await view.perform(message);
    else if (message.id !== undefined)
      this.send({ reply: message.id, error: "the view is closed" });
  }

  async end() {
    for (const resolve of this.waiting.values())
      resolve({ cancel: true, action: "network", handled: true });
    this.waiting.clear();
    this.engine.connections.delete(this);
    await this.context?.close().catch(() => {});
  }
}

export class Engine {
  constructor({ scriptDelayMs = 0 } = {}) {
    /** How long AddScriptToExecuteOnDocumentCreated's completion is held back, in ms. */
    this.scriptDelayMs = scriptDelayMs;
    /** What the program did that the engine records, oldest first: {kind, …}. */
    this.records = [];
    /** Faults of the engine itself; a journey fails when there is one. */
    this.faults = [];
    this.connections = new Set();
    this.views = [];
    this.browser = null;
    this.peakMemory = 0;
    this.nextView = 1;
  }

  note(entry) {
    const { op, ...rest } = entry;
    this.records.push({ ...rest, at: Date.now() });
  }

  fault(error) {
    this.faults.push(String(error?.stack ?? error));
  }

  recorded(kind) {
    return this.records.filter((entry) => entry.kind === kind);
  }

  /** Listens on 127.0.0.1 on a free port, which the journey passes on to the program. */
  async listen() {
    this.server = createServer((socket) =>
      this.connections.add(new Connection(this, socket)),
    );
    await within(
      new Promise((resolve) => this.server.listen(0, "127.0.0.1", resolve)),
      10000,
      "the engine's port",
    );
    this.port = this.server.address().port;
    this.sampler = setInterval(() => {
      if (this.browser)
        this.peakMemory = Math.max(
          this.peakMemory,
          treeMemory(this.browser.pid),
        );
    }, 1000);
    return this;
  }

  async ensureBrowser() {
    if (this.browser) return this.browser;
    this.starting ??= launchBrowser({
      onExit: () => {
        const gone = this.browser;
        this.browser = null;
        if (gone) this.browserEnded();
      },
    }).finally(() => (this.starting = null));
    this.browser = await this.starting;
    return this.browser;
  }

  browserEnded() {
    this.note({ kind: "browser_ended" });
    for (const connection of this.connections)
      for (const view of connection.views.values())
        if (!view.closed) view.send({ event: "browser_process_exited" });
  }

  async createView(connection) {
    const { browser } = await this.ensureBrowser();
    // A fresh context for each environment: nothing of an earlier run (scripts, storage) is kept.
    connection.context ??= await browser.newContext({
      userAgent: edgeUserAgent,
      viewport: null,
    });
    const context = connection.context;
    if (!connection.routed) {
      connection.routed = true;
      await context.addInitScript({ content: pageShim });
      await context.exposeBinding(postBinding, ({ frame }, json) => {
        if (frame.parentFrame()) return;
        const view = [...connection.views.values()].find(
          (candidate) => candidate.page === frame.page(),
        );
        if (!view || view.closed) return;
        view.messages.push(json);
        view.send({ event: "message", source: frame.url(), json });
      });
      context.on("page", (page) => {
        if (
          connection.opening > 0 ||
          [...connection.views.values()].some((view) => view.page === page)
        )
          return;
        connection.popups.push(page);
        connection.closeRefused();
      });
      await context.route("**/*", (route) => {
        const page = frameOf(route.request())?.page();
        const views = [...connection.views.values()];
        const view =
          views.find((candidate) => candidate.page === page) ?? views[0];
        return view.route(route).catch((error) => {
          this.fault(error);
          return route.abort("failed").catch(() => {});
        });
      });
    }
    const view = new View(connection, this.nextView++);
    connection.views.set(view.id, view);
    this.views.push(view);
    await view.open(context);
    return view;
  }

  /** The newest view made. */
  get view() {
    return this.views.at(-1);
  }

  /** Crashes the page's (renderer) process of `view`, as a failing renderer would. */
  crashRenderer(view = this.view) {
    view.cdp.send("Page.crash").catch(() => {});
  }

  /** Ends the browser process, as when it fails. */
  async endBrowser() {
    const browser = this.browser;
    if (!browser) return;
    process.kill(-browser.pid, "SIGKILL");
    await within(browser.exited, 20000, "chromium's browser process to end");
  }

  /** Ends every connection, the browser and the server; bounded, for any journey's end. */
  async close() {
    clearInterval(this.sampler);
    for (const connection of this.connections) connection.socket.destroy();
    const browser = this.browser ?? (await this.starting?.catch(() => null));
    this.browser = null;
    if (browser) {
      await within(
        browser.browser.close(),
        10000,
        "the DevTools connection to close",
      ).catch(() => {});
      await browser.end();
    }
    await within(
      new Promise((resolve) => this.server?.close(resolve)),
      10000,
      "the engine's port to close",
    ).catch(() => {});
  }
}

/** An engine listening, its browser started on the first view. */
export function startEngine(options) {
  return new Engine(options).listen();
}

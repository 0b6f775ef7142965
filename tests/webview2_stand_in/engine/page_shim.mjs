// What every document of a view gets before anything of its own runs: `window.chrome.webview` as
// WebView2 gives it, carried over the engine's binding.
export const postBinding = "__standInPost";
export const deliverName = "__standInDeliver";

export const pageShim = `(() => {
  if (window.chrome && window.chrome.webview) return;
  const target = new EventTarget();
  const webview = {
    postMessage(message) {
      const json = JSON.stringify(message);
      if (json === undefined) throw new TypeError("chrome.webview.postMessage: the message is not JSON");
      window.${postBinding}(json);
    },
    addEventListener: (type, listener, options) => target.addEventListener(type, listener, options),
    removeEventListener: (type, listener, options) => target.removeEventListener(type, listener, options),
  };
  if (!window.chrome) window.chrome = {};
  Object.defineProperty(window.chrome, "webview", { value: webview, enumerable: true });
  Object.defineProperty(window, "${deliverName}", {
    value: (json) => target.dispatchEvent(new MessageEvent("message", { data: JSON.parse(json) })),
  });
})();`;

/** An expression that hands `json` (a message's JSON text) to the page's "message" listeners. */
export function deliveryOf(json) {
  return `window.${deliverName} && window.${deliverName}(${JSON.stringify(json)})`;
}

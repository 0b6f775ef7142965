#pragma once
// The page as a WebView2 host serves and talks to it, free of the system's headers: its one origin,
// the answers for its files, and the bridge that gives the page the same posting function
// (`window.__paneloomPost`) as on WebKitGTK, over web messages.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/answer_once.h"
#include "shell/embedded_files.h"
#include "shell/web_host.h"

namespace paneloom::platform::window {

/** The origin the embedded files are served from; the same on every run, so storage persists. */
inline constexpr std::string_view kWebView2Origin = "https://paneloom.example";

/** The origin, "/" and the content address ("index.html"). */
std::string webview2_page_address(std::string_view content);

/** Whether an address is of the origin (its scheme and host exactly, any path). */
bool is_webview2_page(std::string_view address);

/**
 * Whether a document that starts loading replaces the page, so that what the old one held ends: one
 * of the origin, not the error page that a failed load or a failed page process leaves.
 */
bool replaces_the_page(bool error_page, std::string_view source);

/** The answer for a request of the origin: the embedded file its path resolves to, or 404. */
shell::WebResponse serve_web_request(std::span<const shell::EmbeddedFile> table, std::string_view address);

/** The script every document runs first: the page's posting function, carried by web messages. */
std::string bridge_script();

/**
 * `script` run so that its result says whether it ran to its end: the engine reports a script that
 * threw as one that ran, with a null result.
 */
std::string script_reporting_outcome(std::string_view script);

/** Whether the result (JSON text) of a script_reporting_outcome script says that it ran. */
bool script_outcome_ran(std::string_view result_json);

/** The colour the view shows before the page draws: the page's own background (ARGB). */
struct ViewColour {
  std::uint8_t alpha, red, green, blue;
};
inline constexpr ViewColour kWebView2PageBackground{0xff, 0x1f, 0x1f, 0x1f};

/**
 * Carries the page's calls through a web host: each message `{"id": N, "call": TEXT}` goes to the
 * call handler, whose answer (from any thread) returns as `{"id": N, "ok": true, "value": JSON}`
 * or `{"id": N, "ok": false, "error": TEXT}`. Lives as long as the host, until the process ends.
 */
class WebHostBridge {
 public:
  using CallHandler = std::function<void(std::string text, std::shared_ptr<shell::AnswerOnce> answer)>;

  /** Installs the bridge script in the host's documents. */
  WebHostBridge(shell::WebHost& host, CallHandler handler);
  WebHostBridge(const WebHostBridge&) = delete;
  WebHostBridge& operator=(const WebHostBridge&) = delete;

  /** A web message from the page (main thread). Anything but a call is dropped. */
  void receive(const std::string& message);

  /** A new document: answers still owed to the old one are dropped, not given to the new one. */
  void page_replaced() { ++generation_; }

 private:
  shell::WebHost& host_;
  CallHandler handler_;
  std::uint64_t generation_ = 0;  // main thread only
};

}  // namespace paneloom::platform::window

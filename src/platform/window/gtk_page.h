#pragma once
// The page as the WebKitGTK host serves and talks to it, free of GTK's and WebKit's headers: its
// one origin, which addresses the view may go to, the answers for its files, which calls it may
// make, the posting function it is given, and when automation is allowed.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/embedded_files.h"
#include "shell/file_server.h"

namespace paneloom::platform::window {

/** The origin the embedded files are served from; the same on every run, so local storage persists. */
inline constexpr std::string_view kGtkPageScheme = "paneloom";
inline constexpr std::string_view kGtkPageHost = "app";

/** The name of the message handler the page's calls go to (and the posting script names). */
inline constexpr std::string_view kGtkMessageHandler = "paneloom";

/** "paneloom://app/" followed by the content address ("index.html"). */
std::string gtk_page_address(std::string_view content);

/** Whether an address belongs to the embedded pages (exactly scheme "paneloom", host "app"). */
bool is_gtk_page(std::string_view address);

/** Whether the view may go to `target`: our own pages and the empty page, nothing else, ever. */
bool gtk_page_may_navigate(std::string_view target);

/** The file that answers a request for `address` (whose path is `path`), or why there is none. */
Result<shell::ServedFile> serve_gtk_request(std::span<const shell::EmbeddedFile> table,
                                            std::string_view address, std::string_view path);

/**
 * Why a call is refused, or nothing when it is taken: only our own pages (`page`, the view's
 * address; null when it has none) may call, and only with text.
 */
std::optional<std::string> gtk_call_refusal(const char* page, bool is_text);

/**
 * The script every document runs first: the page's one way to the shell (`window.__paneloomPost`),
 * JSON text out and a promise of the answer's JSON text back. The page never names WebKit's handler.
 */
std::string gtk_posting_script();

/** WebDriver automation needs both our opt-in and the inspector WebKitWebDriver names (non-empty). */
bool gtk_automation_requested(bool opted_in, const char* inspector_server);

}  // namespace paneloom::platform::window

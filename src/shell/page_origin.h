#pragma once
// The one origin the page is served from; the same on every run, so local storage persists.
#include <string>
#include <string_view>

namespace paneloom::shell {

inline constexpr std::string_view kPageScheme = "paneloom";
inline constexpr std::string_view kPageHost = "app";

/** "paneloom://app/" followed by the content address ("index.html"). */
std::string page_address(std::string_view content);

/** Whether an address belongs to the embedded pages (exactly scheme "paneloom", host "app"). */
bool is_own_page(std::string_view address);

/** Test runs only: our opt-in to automation, PANELOOM_AUTOMATION=1 (the web view's developer tools). */
bool automation_opted_in();

/** Test runs only: WebDriver automation needs both its inspector variable and our opt-in. */
bool automation_requested();

}  // namespace paneloom::shell

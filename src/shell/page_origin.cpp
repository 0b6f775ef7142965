/*
 * Builds and recognizes addresses of the page's fixed origin, and reads the environment to decide
 * whether test automation is switched on.
 */
#include "shell/page_origin.h"

#include <cstdlib>

namespace paneloom::shell {

namespace {

std::string origin_prefix() {
  std::string prefix(kPageScheme);
  prefix.append("://").append(kPageHost).append("/");
  return prefix;
}

}  // namespace

std::string page_address(std::string_view content) { return origin_prefix().append(content); }

bool is_own_page(std::string_view address) { return address.starts_with(origin_prefix()); }

bool automation_opted_in() {
  // Only the exact value "1" opts in; "true", "yes" or an empty value leave automation off.
  const char* opt_in = std::getenv("PANELOOM_AUTOMATION");
  return opt_in != nullptr && std::string_view(opt_in) == "1";
}

bool automation_requested() {
  const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return automation_opted_in() && inspector != nullptr && *inspector != '\0';
}

}  // namespace paneloom::shell

#pragma once
// The wildcard texts of AddWebResourceRequestedFilter.
#include <string_view>

namespace paneloom::webview2_stand_in {

/** Whether `uri` matches a filter's wildcard text: "*" for any run of characters, "?" for one. */
bool matches_wildcard(std::string_view pattern, std::string_view uri);

}  // namespace paneloom::webview2_stand_in

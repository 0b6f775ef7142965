/*
 * Matches a URI against a filter pattern in a single loop, backtracking only to the most recent
 * star instead of recursing.
 */
#include "wildcard.h"

namespace paneloom::webview2_stand_in {

bool matches_wildcard(std::string_view pattern, std::string_view uri) {
  // Greedy matching with one backtrack point, the last "*" seen.
  std::size_t p = 0, u = 0, star = std::string_view::npos, resume = 0;
  while (u < uri.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == uri[u])) {
      ++p, ++u;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = u;
    } else if (star != std::string_view::npos) {
      // A mismatch after a star lets that star swallow one more character and retries; "*b" on
      // "ab" fails at u=0, then resumes at u=1 and matches.
      p = star + 1, u = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace paneloom::webview2_stand_in

/*
 * Checks matches_wildcard against a table of patterns and URIs that covers prefix filters,
 * look-alike hosts, empty inputs, "?" wildcards, suffixes, stars in a required order and repeated
 * letters.
 */
#include "wildcard.h"

#include <gtest/gtest.h>

namespace paneloom::webview2_stand_in {
namespace {

struct Case {
  const char* pattern;
  const char* uri;
  bool matches;
};

TEST(Wildcard, MatchesAsTheFiltersDocumentIt) {
  // The look-alike cases fail because a pattern without a leading star is anchored at the start,
  // and the literal slash after the host must match.
  const Case cases[] = {
      {"https://paneloom.example/*", "https://paneloom.example/index.html", true},
      {"https://paneloom.example/*", "https://paneloom.example/", true},
      {"https://paneloom.example/*", "https://paneloom.example", false},
      {"https://paneloom.example/*", "https://paneloom.example.evil.com/", false},
      {"https://paneloom.example/*", "https://example.com/https://paneloom.example/", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*.js", "https://x/a.js", true},
      {"*.js", "https://x/a.json", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"a*a*a", "aaaa", true},
      {"a*a*a", "aa", false},
      {"**", "anything", true},
  };
  // Streaming the pattern and uri names the failing row.
  for (const Case& each : cases)
    EXPECT_EQ(matches_wildcard(each.pattern, each.uri), each.matches) << each.pattern << " ~ " << each.uri;
}

}  // namespace
}  // namespace paneloom::webview2_stand_in

/*
 * Checks parse_semver against strings in the semantic version form, comparing each parsed major,
 * minor, patch, pre-release and build with the expected value, and against malformed strings,
 * which must all be refused with one message that quotes the input.
 */
#include "shell/semver.h"

#include <gtest/gtest.h>

namespace paneloom::shell {
namespace {

TEST(SemVer, parses_versions_with_their_pre_release_and_build) {
  // Build metadata may keep leading zeros, as build.007 does, while a numeric pre-release
  // identifier such as 01 is refused below; the last case is the highest major accepted.
  const std::pair<const char*, SemVer> cases[] = {
      {"0.1.0", {0, 1, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-rc.1", {1, 0, 0, "rc.1", ""}},
      {"1.0.0-alpha-beta.0.x", {1, 0, 0, "alpha-beta.0.x", ""}},
      {"1.0.0+build.007", {1, 0, 0, "", "build.007"}},
      {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, "rc.1", "exp.sha.5114f85"}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
  };
  for (const auto& [text, version] : cases) {
    auto parsed = parse_semver(text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(parsed.value(), version) << text;
  }
}

TEST(SemVer, rejects_what_is_not_a_semantic_version) {
  // That same major plus one is refused, as are leading zeros, empty or malformed identifiers and
  // surrounding spaces.
  for (const char* text :
       {"", "0.1", "0.1.0.0", "v0.1.0", "01.1.0", "0.01.0", "0.1.00", "0.1.0-", "0.1.0+", "0.1.0-01",
        "0.1.0-a..b", "0.1.0-a_b", " 0.1.0", "0.1.0 ", "1.-1.0", "a.b.c", "18446744073709551616.0.0"}) {
    auto parsed = parse_semver(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), std::string("invalid semantic version `") + text + "`");
  }
}

}  // namespace
}  // namespace paneloom::shell

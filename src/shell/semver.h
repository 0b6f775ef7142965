#pragma once
// Semantic versions ("0.1.0", "1.2.3-rc.1+build.5").
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace paneloom::shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  bool operator==(const SemVer&) const = default;
};

/** Strict: three numbers without leading zeros, optional "-pre.release" and "+build" of [0-9A-Za-z-]. */
Result<SemVer> parse_semver(std::string_view text);

}  // namespace paneloom::shell

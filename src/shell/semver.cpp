/*
 * Parses strict semantic version text: build metadata is cut off at the first '+', then
 * pre-release at the first '-' of what remains, and the core must be exactly three dot-separated
 * decimal numbers. Any failure returns the same error naming the whole text.
 */
#include "shell/semver.h"

#include <algorithm>
#include <limits>

namespace paneloom::shell {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return false;
  // Leading zeros are refused ("01"), but a lone "0" is fine.
  if (text.size() > 1 && text.front() == '0') return false;
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses a value that would pass 2^64-1 before multiplying, so 18446744073709551616 fails
    // instead of wrapping.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// Dot-separated identifiers; numeric pre-release identifiers have no leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
  if (text.empty()) return false;
  std::size_t start = 0;
  // The <= lets a trailing dot yield an empty last part, so "rc." fails; start passes size only
  // after the last part.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
    if (numeric_rule && part.size() > 1 && part.front() == '0' &&
        std::all_of(part.begin(), part.end(), is_digit))
      return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  const Err invalid{"invalid semantic version `" + std::string(text) + "`"};
  SemVer version;
  std::string_view rest = text;
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return invalid;
    rest = rest.substr(0, plus);
  }
  // Build is removed first, so a '-' inside build metadata never starts a pre-release: "1.0.0+a-b"
  // has none.
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return invalid;
    rest = rest.substr(0, dash);
  }
  const auto first = rest.find('.');
  const auto second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  // Fewer than two dots fails; a third dot lands inside patch, which parse_number then refuses.
  if (second == std::string_view::npos) return invalid;
  if (!parse_number(rest.substr(0, first), version.major) ||
      !parse_number(rest.substr(first + 1, second - first - 1), version.minor) ||
      !parse_number(rest.substr(second + 1), version.patch))
    return invalid;
  return version;
}

}  // namespace paneloom::shell

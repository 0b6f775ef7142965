/*
 * Builds the expanded value in one left-to-right pass: text up to each "${" is copied, the name up
 * to the next "}" is looked up, and the scan resumes after that brace. Every piece goes through
 * one bounded append, so the limit covers all output.
 */
#include "pty/env_expansion.h"

namespace paneloom::pty {

std::optional<std::string> expand_env_value(std::string_view value, const platform::pty::Environment& lookup,
                                            std::size_t limit) {
  std::string out;
  const auto append = [&](std::string_view text) {
    // Compares with the room left rather than adding sizes, so the default SIZE_MAX limit cannot
    // overflow; e.g. limit 10, 8 bytes built, 3 more: 3 > 2 fails.
    if (text.size() > limit - out.size()) return false;
    out.append(text);
    return true;
  };
  std::size_t scan = 0;
  for (;;) {
    const std::size_t open = value.find("${", scan);
    if (open == std::string_view::npos) break;
    if (!append(value.substr(scan, open - scan))) return std::nullopt;
    const std::size_t name_start = open + 2;
    const std::size_t close = value.find('}', name_start);
    if (close == std::string_view::npos) {
      if (!append("${")) return std::nullopt;
      // No "}" follows anywhere, so each later "${" is also copied as text.
      scan = name_start;
      continue;
    }
    const std::string_view name = value.substr(name_start, close - name_start);
    const auto found = lookup.find(name);
    // An unknown name keeps the whole reference, braces included.
    if (!append(found != lookup.end() ? std::string_view(found->second)
                                      : value.substr(open, close + 1 - open)))
      return std::nullopt;
    scan = close + 1;
  }
  if (!append(value.substr(scan))) return std::nullopt;
  return out;
}

}  // namespace paneloom::pty

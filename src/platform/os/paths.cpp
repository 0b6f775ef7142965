/*
 * Joins Windows-style paths, putting a backslash between two parts only where the base needs one.
 */
#include "platform/os/paths.h"

namespace paneloom::platform::os {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// For "C:" plus "x" the result is "C:x", which Windows reads as relative to that drive's current
// folder.
bool is_bare_drive(std::string_view base) {
  if (base.size() != 2 || base[1] != ':') return false;
  const char letter = base[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

std::string join_path(std::string_view base, std::string_view relative) {
  std::string joined(base);
  // For example, "a" plus "b" gives "a\b", "a/" plus "b" gives "a/b", and "" plus "b" gives "b".
  if (!base.empty() && !is_separator(base.back()) && !is_bare_drive(base)) joined += '\\';
  joined += relative;
  return joined;
}

}  // namespace paneloom::platform::os

/*
 * Keeps the names of variables set only for the host's helper processes, and looks variables up by
 * scanning environ itself, where an exact-case name beats a name equal only when case is ignored,
 * and only values that are valid UTF-8 are answered.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/environment.h"
#include "platform/os/posix_helper_environment.h"
#include "platform/os/utf8.h"

extern char** environ;

namespace paneloom::platform::os {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace

namespace {

// Written only before other threads start, read afterwards.
std::vector<std::string>& helper_only_names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void set_for_helper_processes(const std::string& name, const std::string& value) {
  // A value already present, even an empty one, is left alone and its name is not recorded, so
  // shells still receive it.
  if (std::getenv(name.c_str()) != nullptr) return;
  if (::setenv(name.c_str(), value.c_str(), 0) == 0) helper_only_names().push_back(name);
}

const std::vector<std::string>& helper_only_variables() { return helper_only_names(); }

std::optional<std::string> env_var(std::string_view name) {
  const char* found = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const auto entry_name = text.substr(0, equals);
    if (!equal_ignoring_case(entry_name, name)) continue;
    // An exact-case match ends the search at once; a case-only match is kept as a fallback, the
    // first one found winning: with Path=a before PATH=b, asking for PATH answers b.
    if (entry_name == name) {
      found = *entry + equals + 1;
      break;
    }
    if (found == nullptr) found = *entry + equals + 1;
  }
  if (found == nullptr) return std::nullopt;
  std::string value(found);
  if (!is_valid_utf8(value)) return std::nullopt;
  return value;
}

}  // namespace paneloom::platform::os

/*
 * Checks grant declarations and builds a table from operation name to window patterns, then
 * answers whether an operation may run on a labelled window by matching the label against that
 * operation's patterns with a star wildcard. resolve builds the table once; authorize only reads
 * it.
 */
#include "shell/permissions.h"

#include <algorithm>

#include "shell/window_operations.h"

namespace paneloom::shell {

namespace {

bool is_known(std::string_view operation) {
  const auto names = WindowOperations::operation_names();
  return std::find(names.begin(), names.end(), operation) != names.end();
}

bool is_valid_pattern(std::string_view pattern) {
  if (pattern.empty()) return false;
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '*';
  });
}

}  // namespace

// A dot anywhere makes the name the shell's; a name without one is left to the host's commands.
bool is_shell_operation(std::string_view name) { return name.find('.') != std::string_view::npos; }

// Matches recursively: a star tries every split of the remaining label, so "main-*" matches
// "main-" and "main-2", and "*" matches the empty label.
bool label_matches(std::string_view pattern, std::string_view label) {
  if (pattern.empty()) return label.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= label.size(); ++skip)
      if (label_matches(pattern.substr(1), label.substr(skip))) return true;
    return false;
  }
  return !label.empty() && pattern.front() == label.front() &&
         label_matches(pattern.substr(1), label.substr(1));
}

Result<PermissionAuthority> PermissionAuthority::resolve(const std::vector<GrantDeclaration>& grants) {
  PermissionAuthority authority;
  for (const GrantDeclaration& grant : grants) {
    if (grant.windows.empty()) return Err{"a grant names no window"};
    for (const std::string& pattern : grant.windows)
      if (!is_valid_pattern(pattern)) return Err{"invalid window pattern `" + pattern + "`"};
    for (const std::string& permission : grant.permissions) {
      std::vector<std::string_view> operations;
      // "default" expands to the operations the table marks as default; any other entry must be a
      // known operation name.
      if (permission == "default") {
        operations = WindowOperations::default_operations();
      } else if (is_known(permission)) {
        operations.push_back(permission);
      } else {
        return Err{"unknown permission `" + permission + "`"};
      }
      for (std::string_view operation : operations) {
        // Repeated grants add each pattern once per operation; a failure anywhere discards the
        // whole authority.
        auto& patterns = authority.granted_[std::string(operation)];
        for (const std::string& pattern : grant.windows)
          if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
            patterns.push_back(pattern);
      }
    }
  }
  return authority;
}

Status PermissionAuthority::authorize(std::string_view operation, std::string_view window_label) const {
  const auto found = granted_.find(operation);
  if (found != granted_.end()) {
    for (const std::string& pattern : found->second)
      if (label_matches(pattern, window_label)) return ok_status();
  }
  // Unlisted operations and unmatched labels get the same refusal text.
  return Err{std::string(operation) + " not allowed on window " + std::string(window_label)};
}

}  // namespace paneloom::shell

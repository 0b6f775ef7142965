#pragma once
// The page's permissions for the shell's own operations ("window.minimize", "event.listen", …), resolved
// once from the declared grant against the table of window operations. Host commands are not the
// shell's and need no permission.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace paneloom::shell {

/** True for a request name in the shell's own namespace ("area.operation"). */
bool is_shell_operation(std::string_view name);

struct GrantDeclaration {
  std::vector<std::string> windows;      // window label patterns; "*" matches any run of characters
  std::vector<std::string> permissions;  // "default" or operation names
};

class PermissionAuthority {
 public:
  /** Fails on an unknown permission, an empty window list or a malformed window pattern. */
  static Result<PermissionAuthority> resolve(const std::vector<GrantDeclaration>& grants);

  /** Success when some grant lists the operation for this window; otherwise the refusal text. */
  Status authorize(std::string_view operation, std::string_view window_label) const;

 private:
  // operation → the window patterns of the grants that list it
  std::map<std::string, std::vector<std::string>, std::less<>> granted_;
};

/** Whether a label matches a pattern of letters, digits, "-", "_" and "*". */
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace paneloom::shell

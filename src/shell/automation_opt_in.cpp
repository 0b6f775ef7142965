/*
 * Only the exact value "1" opts in; "true" or "01" do not.
 */
#include "shell/automation_opt_in.h"

#include <cstdlib>
#include <string_view>

namespace paneloom::shell {

bool automation_opted_in() {
  const char* opt_in = std::getenv("PANELOOM_AUTOMATION");
  return opt_in != nullptr && std::string_view(opt_in) == "1";
}

}  // namespace paneloom::shell

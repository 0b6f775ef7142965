#pragma once
// The environment a shell starts with on Windows: the host's variables with the machine's and the
// user's registered variables over them.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/pty/command.h"

namespace paneloom::platform::pty {

struct RegisteredVariable {
  std::string name;
  std::string value;
};

/**
 * The text values under the key, in the registry's order; expandable ones expanded against the
 * host's environment. Values of other types are skipped; a missing key gives none.
 */
std::vector<RegisteredVariable> read_registered_variables(HKEY root, const wchar_t* subkey);

/**
 * The host's variables; then the machine's, USERNAME excepted; then the user's, whose PATH is
 * appended to the one there is. Each replacing entry brings its own letter case.
 */
CommandEnvironment compose_base_environment(const Environment& host,
                                            const std::vector<RegisteredVariable>& machine,
                                            const std::vector<RegisteredVariable>& user);

}  // namespace paneloom::platform::pty

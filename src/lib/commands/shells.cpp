#include "lib/commands/shells.h"

namespace paneloom::commands {

std::vector<ShellInfo> detect_shells() { return {}; }

nlohmann::ordered_json shells_to_json(const std::vector<ShellInfo>& shells) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& shell : shells)
    list.push_back({{"id", shell.id}, {"name", shell.name}, {"program", shell.program}, {"args", shell.args}});
  return list;
}

}  // namespace paneloom::commands

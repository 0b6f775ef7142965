#pragma once
// Finding the installed shells.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace paneloom::lib::commands {

struct ShellInfo {
  std::string id;
  std::string name;
  std::string program;
  std::vector<std::string> args;
};

/** The installed shells in their fixed order; never fails (nothing found is an empty list). */
std::vector<ShellInfo> detect_shells();

/** The answer form: an array of {"id","name","program","args"} in that member order. */
nlohmann::ordered_json shells_to_json(const std::vector<ShellInfo>& shells);

}  // namespace paneloom::lib::commands

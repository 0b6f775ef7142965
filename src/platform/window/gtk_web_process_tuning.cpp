/*
 * Picks environment variables for the web engine's helper processes and passes them to the
 * platform helper. tune_web_processes looks for a render node in /dev/dri. web_process_variables
 * filters the table by that answer, and each chosen name and value goes to
 * set_for_helper_processes.
 */
#include "platform/window/gtk_web_process_tuning.h"

#include <array>
#include <string>
#include <system_error>

#include "platform/os/posix_helper_environment.h"

namespace paneloom::platform::window {

namespace {

struct Variable {
  const char* name;
  const char* value;
  // When true, the entry is kept only when no render node was found; web_process_variables drops
  // it when hardware_gl is true.
  bool software_gl_only = false;
};

// scripts/bench/floor reads this table to give its web process the same.
constexpr std::array kVariables{
    Variable{"JSC_forceRAMSize", "536870912"},  // 512 MiB, as for a small machine
    Variable{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
    Variable{"LP_NUM_THREADS", "0", true},
};

}  // namespace

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // Errors from opening or advancing the iterator end the loop instead of throwing, so a missing
  // or unreadable folder counts as having no render node.
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

std::vector<WebProcessVariable> web_process_variables(bool hardware_gl) {
  std::vector<WebProcessVariable> chosen;
  // With hardware_gl true, LP_NUM_THREADS is left out and two variables remain; with it false all
  // three are chosen, in table order.
  for (const auto& variable : kVariables)
    if (!variable.software_gl_only || !hardware_gl) chosen.push_back({variable.name, variable.value});
  return chosen;
}

// The device folder is probed once per call, and every chosen pair is then passed on.
void tune_web_processes() {
  for (const auto& variable : web_process_variables(has_render_node("/dev/dri")))
    platform::os::set_for_helper_processes(std::string(variable.name), std::string(variable.value));
}

}  // namespace paneloom::platform::window

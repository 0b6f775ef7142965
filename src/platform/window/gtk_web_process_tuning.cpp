#include "platform/window/gtk_web_process_tuning.h"

#include <array>

#include "platform/os/posix_helper_environment.h"

namespace paneloom::platform::window {

namespace {

struct Variable {
  const char* name;
  const char* value;
};

constexpr std::array kVariables{
    Variable{"JSC_forceRAMSize", "536870912"},  // 512 MiB: 128 MiB to 512 MiB measured alike
    Variable{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
};

}  // namespace

void tune_web_processes() {
  for (const auto& variable : kVariables)
    platform::os::set_for_helper_processes(variable.name, variable.value);
}

}  // namespace paneloom::platform::window

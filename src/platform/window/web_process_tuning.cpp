/*
 * Sets the engine's variables in this process's environment while a WebProcessTuning lives. end or
 * the destructor unsets only the names this object set.
 */
#include "platform/window/web_process_tuning.h"

#include <glib.h>

#include <array>

namespace paneloom::window {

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

WebProcessTuning::WebProcessTuning() {
  for (const auto& variable : kVariables) {
    // A value the user already gives is left alone and is never unset later.
    if (g_getenv(variable.name) != nullptr) continue;
    // A name is recorded for unsetting only when g_setenv reports success.
    if (g_setenv(variable.name, variable.value, FALSE) != FALSE) set_.emplace_back(variable.name);
  }
}

void WebProcessTuning::end() {
  for (const auto& name : set_) g_unsetenv(name.c_str());
  set_.clear();
}

}  // namespace paneloom::window

#include "platform/window/web_process_tuning.h"

#include <glib.h>

namespace paneloom::window {

namespace {

constexpr char kRamSizeVariable[] = "JSC_forceRAMSize";
constexpr char kRamSize[] = "536870912";  // 512 MiB: 128 MiB to 512 MiB measured alike

}  // namespace

WebProcessTuning::WebProcessTuning() {
  if (g_getenv(kRamSizeVariable) != nullptr) return;
  set_ = g_setenv(kRamSizeVariable, kRamSize, FALSE) != FALSE;
}

void WebProcessTuning::end() {
  if (!set_) return;
  set_ = false;
  g_unsetenv(kRamSizeVariable);
}

}  // namespace paneloom::window

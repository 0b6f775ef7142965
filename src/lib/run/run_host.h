#pragma once
// The host's run sequence, from the process entry to the window shell's event loop.
#include <functional>

#include "shell/app_context.h"

namespace paneloom::lib::run {

/** Builds and runs the application; does not return. Failures end the process with exit code 101. */
[[noreturn]] void run_host();

using ContextBuilder = std::function<shell::AppContext(shell::EmbeddedFiles)>;

/** `run_host` with the context built by `build_context` (on the context thread). */
[[noreturn]] void run_sequence(const ContextBuilder& build_context);

}  // namespace paneloom::lib::run

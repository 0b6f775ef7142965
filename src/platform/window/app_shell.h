#pragma once
// The system's window shell, as the build picks it: gtk_app.cpp on Linux, win32_app.cpp on Windows.
#include <memory>

#include "base/result.h"
#include "shell/window_shell.h"

namespace paneloom::platform::window {

/**
 * Prepares the process for the shell's web engine; called first, while no other thread runs
 * (the engine's processes may take their settings from the host's environment).
 */
void prepare_web_engine();

/**
 * The shell with its display open, its window not yet made; an error when there is no display.
 * `automation`: the run opted in to automation (developer tools, a WebDriver session).
 */
Result<std::unique_ptr<shell::WindowShell>> open_window_shell(bool automation);

}  // namespace paneloom::platform::window

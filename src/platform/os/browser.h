#pragma once
// Handing a web address to the user's default browser.
#include <string>

#include "base/result.h"

namespace paneloom::platform::os {

/**
 * Hands the address, unchanged and with no command interpreter between, to the system's handler:
 * ShellExecuteW on Windows; on POSIX "xdg-open" (found on PATH) as its one argument, reaped by a
 * background thread. Answers once the system has accepted it, without waiting for the browser;
 * otherwise the os error (an address holding a NUL byte, which no call can carry, is the
 * system's invalid-argument text).
 */
Status open_in_browser(const std::string& url);

}  // namespace paneloom::platform::os

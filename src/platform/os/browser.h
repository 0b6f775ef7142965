#pragma once
// Handing a web address to the user's default browser.
#include <string>

#include "lib/result.h"

namespace paneloom::os {

/**
 * Starts "xdg-open" (found on PATH) with the address as its one argument, with no shell between.
 * Answers once the opener has started, without waiting for it; a background thread reaps it.
 * When it cannot be started, answers the os error (an address holding a NUL byte, which no
 * argument can carry, is "Invalid argument").
 */
Status open_in_browser(const std::string& url);

}  // namespace paneloom::os

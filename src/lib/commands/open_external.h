#pragma once
// Handing a web address to the user's default browser.
#include <string>

#include "lib/result.h"

namespace paneloom::commands {

/** Only "http://" and "https://" addresses; anything else is "only http(s) urls are allowed". */
Status open_external(std::string url);

}  // namespace paneloom::commands

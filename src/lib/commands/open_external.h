#pragma once
// Handing a web address to the user's default browser.
#include <string>

#include "base/result.h"

namespace paneloom::lib::commands {

/** Only "http://" and "https://" addresses; anything else is "only http(s) urls are allowed". */
Status open_external(std::string url);

}  // namespace paneloom::lib::commands

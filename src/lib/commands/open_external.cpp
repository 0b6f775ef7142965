#include "lib/commands/open_external.h"

#include "platform/os/browser.h"

namespace paneloom::lib::commands {

Status open_external(std::string url) {
  // Byte for byte, so "HTTP://" and " http://" are refused like any other scheme.
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    return Err{"only http(s) urls are allowed"};
  return platform::os::open_in_browser(url);
}

}  // namespace paneloom::lib::commands

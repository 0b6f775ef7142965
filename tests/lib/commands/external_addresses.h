#pragma once
// Addresses `open_external` refuses, and ones it hands over, on every system.
#include <string>

namespace paneloom::lib::commands {

/** None of these begins with "http://" or "https://" exactly. */
inline const std::string kRefusedAddresses[] = {
    "",
    "http:/",
    "http:",
    "https:/",
    "http",
    "HTTP://example.com",
    "Https://example.com",
    " http://example.com",
    "\thttps://example.com",
    "ftp://example.com",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "mailto:someone@example.com",
    "xhttp://example.com",
    "//example.com",
    "ms-settings:display",
    "C:\\Windows\\System32\\cmd.exe",
};

/** Each is handed to the opener whole, as one argument. */
inline const std::string kAcceptedAddresses[] = {
    "http://",
    "https://",
    "http://example.com",
    "https://example.com/path?q=1&r=2#frag",
    "https://example.com/a b;c|d>e",
    "https://example.com/$(touch pwned)`id`'\"*",
    "https://example.com/-x --help",
    "https://\xE4\xBE\x8B\xE3\x81\x88.jp/\xE3\x83\x91\xE3\x82\xB9",
};

}  // namespace paneloom::lib::commands

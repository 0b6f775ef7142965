#pragma once
// The content-security source for a script: "'sha256-" + Base64 of its SHA-256 digest + "'".
#include <string>
#include <string_view>

namespace paneloom::tools {

std::string script_digest(std::string_view script);

}  // namespace paneloom::tools

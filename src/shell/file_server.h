#pragma once
// Serving the embedded interface files to the web view: resolution, decoding and content type.
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/embedded_files.h"

namespace paneloom::shell {

struct ServedFile {
  std::string key;  // the table entry that answered
  std::string content_type;
  std::string bytes;
};

/** The content type for a key, by its extension. Module scripts load only with a script type. */
std::string_view content_type_for(std::string_view key);

/** Resolves the request path and decodes the entry in whole (nothing is cached). */
Result<ServedFile> serve_request(std::span<const EmbeddedFile> table, std::string_view request_path);

}  // namespace paneloom::shell

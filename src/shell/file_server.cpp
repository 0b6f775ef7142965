/*
 * Turns a request path into a ServedFile: resolve_request picks the table entry, brotli_decompress
 * decodes it whole, and content_type_for names the type from the entry's key rather than from the
 * requested path.
 */
#include "shell/file_server.h"

#include "shell/brotli.h"

namespace paneloom::shell {

std::string_view content_type_for(std::string_view key) {
  // Suffix checks are case-sensitive, so ".HTML" falls through to application/octet-stream.
  if (key.ends_with(".html")) return "text/html; charset=utf-8";
  if (key.ends_with(".js") || key.ends_with(".mjs")) return "text/javascript; charset=utf-8";
  if (key.ends_with(".css")) return "text/css; charset=utf-8";
  if (key.ends_with(".json")) return "application/json";
  if (key.ends_with(".svg")) return "image/svg+xml";
  if (key.ends_with(".png")) return "image/png";
  if (key.ends_with(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

Result<ServedFile> serve_request(std::span<const EmbeddedFile> table, std::string_view request_path) {
  const EmbeddedFile* file = resolve_request(table, request_path);
  if (file == nullptr) return Err{"no embedded page to serve for " + std::string(request_path)};
  auto bytes = brotli_decompress(file->brotli);
  if (!bytes) return Err{"cannot decode the embedded file " + std::string(file->key) + ": " + bytes.error()};
  // The type comes from file->key, so a path answered by the "/index.html" fallback is served as
  // HTML.
  return ServedFile{std::string(file->key), std::string(content_type_for(file->key)),
                    std::move(bytes).value()};
}

}  // namespace paneloom::shell

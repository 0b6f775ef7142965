/*
 * Builds a content-security hash source for a script with GLib: it hashes the bytes with SHA-256,
 * Base64-encodes the digest and wraps it in quotes.
 */
#include "embed_files/script_digest.h"

#include <glib.h>

#include <array>
#include <memory>

namespace paneloom::tools {

std::string script_digest(std::string_view script) {
  const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                        &g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  // SHA-256 digests are 32 bytes; length goes in as the buffer size and comes back as the count
  // written.
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest.data(), length), &g_free);
  return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace paneloom::tools

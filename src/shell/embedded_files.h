#pragma once
// The interface files compiled into the executable: Brotli streams keyed by absolute path.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace paneloom::shell {

struct EmbeddedFile {
  std::string_view key;  // "/index.html", "/assets/index-….js"
  std::span<const std::uint8_t> brotli;
};

/**
 * Content-security digests ("'sha256-…'") of the served scripts, made at build time. Nothing applies
 * them yet: the pages are served without a content-security policy.
 */
struct DigestTables {
  std::vector<std::string> global;
  std::map<std::string, std::vector<std::string>> per_page;
};

struct EmbeddedFiles {
  std::span<const EmbeddedFile> table;
  DigestTables digests;
};

/** The entry under exactly this key (case-sensitive), or nullptr. */
const EmbeddedFile* find_file(std::span<const EmbeddedFile> table, std::string_view key);

/** Decodes %XX escapes; a "%" not followed by two hexadecimal digits stays as it is. */
std::string percent_decode(std::string_view text);

/**
 * The entry a request path is served from: one trailing "/" dropped, percent-decoded, a leading "/"
 * dropped, empty meaning "index.html"; then "/"+path, "/"+path+".html", "/"+path+"/index.html" and
 * finally "/index.html". nullptr only when the table has no page at all.
 */
const EmbeddedFile* resolve_request(std::span<const EmbeddedFile> table, std::string_view request_path);

}  // namespace paneloom::shell

/*
 * Maps a request path to an entry of the compiled-in table. resolve_request decodes percent
 * escapes, joins path segments with joined_segments, and tries fallback keys in order through
 * find_file, which searches the table linearly for an exact match.
 */
#include "shell/embedded_files.h"

#include <algorithm>

namespace paneloom::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty and "." segments name no folder of their own, so "a//b" and "a/./b" both mean "a/b".
std::string joined_segments(std::string_view path) {
  std::string joined;
  std::size_t start = 0;
  // The `<=` processes the segment after the last slash; when no slash is left, min turns npos
  // into the path's end. "a//./b" yields "a", "", "." and "b", giving "a/b"; ".." is kept as an
  // ordinary segment.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!joined.empty()) joined.push_back('/');
      joined.append(segment);
    }
    start = end + 1;
  }
  return joined;
}

}  // namespace

const EmbeddedFile* find_file(std::span<const EmbeddedFile> table, std::string_view key) {
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const EmbeddedFile& file) { return file.key == key; });
  return found == table.end() ? nullptr : &*found;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present, so a trailing "%4" stays literal. Decoding runs before segments
    // are split, so "%2F" becomes a separator.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

const EmbeddedFile* resolve_request(std::span<const EmbeddedFile> table, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  const std::string key = "/" + joined_segments(path);
  // The final "/index.html" answers any path nothing else matched. "/docs/" tries "/docs",
  // "/docs.html", "/docs/index.html", then "/index.html".
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (const EmbeddedFile* file = find_file(table, candidate)) return file;
  }
  return nullptr;
}

}  // namespace paneloom::shell

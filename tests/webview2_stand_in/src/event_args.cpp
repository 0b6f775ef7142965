/*
 * Turns a response a handler put into the JSON the engine fulfils the request with. fulfilment
 * keeps the status and reason as stored, splits the raw header block into name/value pairs and
 * reads the whole content stream as lowercase hex, so 0xA7 becomes "a7".
 */
#include "event_args.h"

#include <vector>

namespace paneloom::webview2_stand_in {

HRESULT WebResourceResponse::get_Content(IStream** content) {
  if (content == nullptr) return E_POINTER;
  return content_.CopyTo(content);
}

namespace {

// The "Name: value" lines of CreateWebResourceResponse's headers, as the engine's pairs.
json header_pairs(const std::string& headers) {
  json pairs = json::array();
  std::size_t start = 0;
  // Splits on '\n', and a last line without one ends at the text's end. A line with no colon, such
  // as a blank one, is skipped. "A: 1\r\nB:2" gives {A,"1"} and {B,"2"}.
  while (start < headers.size()) {
    std::size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      pairs.push_back({{"name", line.substr(0, colon)}, {"value", line.substr(value)}});
    }
    start = end + 1;
  }
  return pairs;
}

std::string hex_of_stream(IStream* stream) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  // With no stream, the body is an empty string.
  if (stream == nullptr) return hex;
  const LARGE_INTEGER start{};
  // Rewinds first, so bytes that were read earlier are still sent.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  std::vector<unsigned char> chunk(65536);
  for (;;) {
    ULONG read = 0;
    const HRESULT got = stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read);
    for (ULONG i = 0; i < read; ++i) {
      hex.push_back(digits[chunk[i] >> 4]);
      hex.push_back(digits[chunk[i] & 15]);
    }
    // Bytes from a read are added before this check, so they are kept even when that read failed.
    if (FAILED(got) || read == 0) break;
  }
  return hex;
}

}  // namespace

json WebResourceResponse::fulfilment() const {
  return {{"status", status_},
          {"reason", reason_},
          {"headers", header_pairs(headers_)},
          {"body", hex_of_stream(content_.Get())}};
}

}  // namespace paneloom::webview2_stand_in

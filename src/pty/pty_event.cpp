#include "pty/pty_event.h"

#include "base/byte_array_json.h"

namespace paneloom::pty {
std::string encode_pty_data(std::span<const std::uint8_t> bytes) {
  return base::json_text_with_bytes(kPtyDataPrefix, bytes, kPtyDataSuffix);
}

std::string encode_pty_exit(std::optional<std::int32_t> code) {
  return std::string(R"({"type":"exit","code":)") + (code ? std::to_string(*code) : "null") + "}";
}

std::string encode_pty_event(const PtyEvent& event) {
  if (const auto* data = std::get_if<PtyData>(&event)) return encode_pty_data(data->bytes);
  return encode_pty_exit(std::get<PtyExit>(event).code);
}

}  // namespace paneloom::pty

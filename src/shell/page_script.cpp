/*
 * Turns text, bytes and delivery batches into the JavaScript the shell runs in the page.
 * js_string_literal escapes text so it stays a string, and js_bytes_message puts base64 bytes
 * between two escaped literals. delivery_script and event_script splice already prepared message
 * and payload text into calls of the page's global functions without escaping it again.
 */
#include "shell/page_script.h"

namespace paneloom::shell {

namespace {

void append_base64(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t start = out.size();
  // Sizes the output up front: each started group of three bytes becomes four characters, so 5
  // bytes take (5+2)/3*4 = 8.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* cursor = out.data() + start;
  std::size_t i = 0;
  // Packs three bytes into 24 bits and emits four 6-bit indexes, most significant first.
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    *cursor++ = kAlphabet[group >> 18];
    *cursor++ = kAlphabet[(group >> 12) & 63];
    *cursor++ = kAlphabet[(group >> 6) & 63];
    *cursor++ = kAlphabet[group & 63];
  }
  // One or two bytes remain: the missing bits are zero and '=' pads to four characters, e.g. the
  // single byte 0x4d gives "TQ==".
  if (const std::size_t left = bytes.size() - i; left != 0) {
    const std::uint32_t group =
        std::uint32_t{bytes[i]} << 16 | (left == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
    *cursor++ = kAlphabet[group >> 18];
    *cursor++ = kAlphabet[(group >> 12) & 63];
    *cursor++ = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *cursor++ = '=';
  }
}

}  // namespace

std::string js_string_literal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string literal;
  // Reserves an eighth extra for escapes plus the two quotes; longer escaped output simply grows
  // the string.
  literal.reserve(text.size() + text.size() / 8 + 2);
  literal.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"':
        literal.append("\\\"");
        continue;
      case '\\':
        literal.append("\\\\");
        continue;
      case '\n':
        literal.append("\\n");
        continue;
      case '\r':
        literal.append("\\r");
        continue;
      case '\t':
        literal.append("\\t");
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      literal.append("\\u00");
      literal.push_back(kHex[byte >> 4]);
      literal.push_back(kHex[byte & 0xf]);
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8/A9) end a line in older script grammars.
    if (byte == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xa8) {
      // The masked test above accepts A8 or A9; this picks the matching escape and skips the two
      // continuation bytes.
      literal.append(static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029");
      i += 2;
      continue;
    }
    // Bytes from 0x80 up, including all other UTF-8 sequences, pass through unchanged.
    literal.push_back(static_cast<char>(byte));
  }
  literal.push_back('"');
  return literal;
}

std::string js_bytes_message(std::string_view prefix, std::span<const std::uint8_t> bytes,
                             std::string_view suffix) {
  std::string message = "{\"p\":";
  message.append(js_string_literal(prefix));
  message.append(",\"b\":\"");
  append_base64(message, bytes);
  message.append("\",\"s\":");
  message.append(js_string_literal(suffix));
  message.push_back('}');
  return message;
}

std::string delivery_script(const DeliveryBatch& batch) {
  std::string script;
  // Estimate: the message text plus room for each channel's quoted id and brackets.
  script.reserve(batch.bytes + batch.channels.size() * 24 + 32);
  script.append("window.__paneloomDeliver({");
  bool first_channel = true;
  for (const auto& [id, messages] : batch.channels) {
    if (!first_channel) script.push_back(',');
    first_channel = false;
    script.push_back('"');
    script.append(std::to_string(id));
    script.append("\":[");
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (i != 0) script.push_back(',');
      script.append(messages[i]);
    }
    script.push_back(']');
  }
  script.append("})");
  return script;
}

std::string event_script(std::string_view name, std::string_view payload_json) {
  std::string script = "window.__paneloomEvent(";
  script.append(js_string_literal(name));
  script.push_back(',');
  // Inserted as is, not quoted: the payload is already JSON and becomes the second argument's
  // value.
  script.append(payload_json);
  script.push_back(')');
  return script;
}

}  // namespace paneloom::shell

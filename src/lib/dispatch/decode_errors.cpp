#include "lib/dispatch/decode_errors.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace paneloom::decode {
namespace {

std::string describe_float(double value) {
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double. If it reports an error,
  // the text is left empty.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // A whole value still reads as floating point.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Appends one code point as the escape used for characters that are not printable.
void append_unicode_escape(std::string& out, std::uint32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code_point));
  out += buffer;
}

// Decodes the UTF-8 sequence at `i` (nlohmann keeps strings valid UTF-8); returns its length.
std::size_t decode_utf8(std::string_view text, std::size_t i, std::uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte picks the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
  // three, otherwise four.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A sequence cut short by the end of the text is shortened, so no byte past the end is read.
  if (i + length > text.size()) length = text.size() - i;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For bytes C3 A9, 0xC3 & 0x1F is 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
  code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k)
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return length;
}

bool is_printable(std::uint32_t code_point) {
  // Code points are refused only by the ranges tested here, and any other code point counts as
  // printable.
  if (code_point < 0x20 || code_point == 0x7F) return false;
  if (code_point >= 0x80 && code_point < 0xA0) return false;  // C1 controls
  if (code_point == 0xAD) return false;                       // soft hyphen
  if (code_point >= 0x200B && code_point <= 0x200F) return false;
  if (code_point >= 0x2028 && code_point <= 0x202E) return false;
  if (code_point >= 0x2060 && code_point <= 0x206F) return false;
  if (code_point == 0xFEFF) return false;
  if (code_point >= 0xFFF9 && code_point <= 0xFFFB) return false;
  return true;
}

std::string quote_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t code_point = 0;
    const std::size_t length = decode_utf8(text, i, code_point);
    switch (code_point) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (is_printable(code_point))
          out.append(text.substr(i, length));
        else
          append_unicode_escape(out, code_point);
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  // Parsed 7 becomes "integer `7`". The string a<tab>b becomes string "a\tb", with the tab
  // escaped.
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_float: return "floating point `" + describe_float(value.get<double>()) + "`";
    case Type::string: return "string " + quote_string(value.get_ref<const std::string&>());
    // Arrays, binary values and objects are named only by their kind, with none of their contents
    // shown.
    case Type::array:
    case Type::binary: return "sequence";
    case Type::object: return "map";
    // A discarded value falls out of the switch and is described like null.
    case Type::discarded: break;
  }
  return "null";
}

std::string invalid_type(const nlohmann::json& received, std::string_view expected) {
  // invalid_type(true, "a string") gives "invalid type: boolean `true`, expected a string".
  return "invalid type: " + describe(received) + ", expected " + std::string(expected);
}

// Used when the kind is right but the value is not, for example "invalid value: integer `70000`,
// expected u16".
std::string invalid_value(const nlohmann::json& received, std::string_view expected) {
  return "invalid value: " + describe(received) + ", expected " + std::string(expected);
}

// invalid_length(3, "2 elements") gives "invalid length 3, expected 2 elements".
std::string invalid_length(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

// The received name is inserted as is, without quote_string's escaping.
std::string unknown_variant(std::string_view received, std::string_view expected) {
  return "unknown variant `" + std::string(received) + "`, expected " + std::string(expected);
}

}  // namespace paneloom::decode

#include "base/decode_errors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace paneloom::base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Returns an empty string when to_chars reports an error, such as the buffer being too small.
std::string to_chars_text(double value, std::chars_format format) {
  char buffer[64];  // enough for either form within the ranges describe_float uses them for
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Shortest digits that read back to the same double; ordinary magnitudes in plain decimals with
// ".0" on whole values, very large and very small ones with a bare exponent ("1e300", "5e-324").
std::string describe_float(double value) {
  // Infinities and NaN have no digits to shape, so the general form gives "inf", "-inf" or "nan"
  // as they are.
  if (!std::isfinite(value)) return to_chars_text(value, std::chars_format::general);
  const double magnitude = std::fabs(value);
  // Zero takes this branch too: 0.0 gives "0", then "0.0", and -0.0 gives "-0.0"; 3 gives "3.0",
  // and 0.1 stays "0.1".
  if (magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
    std::string text = to_chars_text(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // to_chars writes at least two exponent digits with a sign, e.g. 1e16 as "1e+16" and 1e-6 as
  // "1e-06"; the next steps make these "1e16" and "1e-6".
  std::string text = to_chars_text(value, std::chars_format::scientific);
  const std::size_t e = text.find('e');
  std::size_t digits = e + 1;
  if (text[digits] == '+') text.erase(digits, 1);
  if (text[digits] == '-') ++digits;
  while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  return text;
}

void append_unicode_escape(std::string& out, char32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code_point));
  out += buffer;
}

// Expects a code point no greater than 0x10FFFF, which is all decode_utf8 produces; e.g. U+00E9
// becomes the two bytes 0xC3 0xA9.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Decodes the UTF-8 sequence at `i` and returns its length. Parsed JSON text is always well formed,
// but a value built in code may not be: an ill-formed byte reads as U+FFFD, so the description stays
// valid UTF-8 (the answer's JSON writer refuses anything else).
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000, code_point = lead & 0x07;
  }
  bool well_formed = length != 0 && i + length <= text.size();
  // Builds the value six bits per continuation byte: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
  for (std::size_t k = 1; well_formed && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    well_formed = (next & 0xC0) == 0x80;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // smallest rejects overlong forms (E0 80 80 decodes to 0, below 0x800); values above 0x10FFFF
  // and UTF-16 surrogates are refused as well.
  well_formed = well_formed && code_point >= smallest && code_point <= 0x10FFFF &&
                !(code_point >= 0xD800 && code_point <= 0xDFFF);
  if (!well_formed) {
    code_point = kReplacement;
    // Only the lead byte is consumed, so the bytes after it are decoded afresh: a truncated E2 82
    // at the end yields two U+FFFD, one for each byte.
    return 1;
  }
  return length;
}

// Controls and the invisible format characters that would hide what was received.
bool is_printable(char32_t code_point) {
  // U+FFFD itself passes every test below, so a replaced byte is shown as the replacement
  // character rather than escaped.
  if (code_point < 0x20 || code_point == 0x7F) return false;
  if (code_point >= 0x80 && code_point < 0xA0) return false;  // C1 controls
  if (code_point == 0xAD) return false;                       // soft hyphen
  if (code_point >= 0x200B && code_point <= 0x200F) return false;
  if (code_point >= 0x2028 && code_point <= 0x202E) return false;
  if (code_point >= 0x2060 && code_point <= 0x206F) return false;
  if (code_point == 0xFEFF) return false;
  if (code_point >= 0xFFF9 && code_point <= 0xFFFB) return false;
  if (code_point == 0xFFFE || code_point == 0xFFFF) return false;  // noncharacters
  return true;
}

}  // namespace

std::string quote_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    i += decode_utf8(text, i, code_point);
    switch (code_point) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (is_printable(code_point))
          append_utf8(out, code_point);
        else
          append_unicode_escape(out, code_point);
    }
  }
  out += '"';
  return out;
}

// Unsigned and signed integers read the same ("integer `5`"); arrays and binary values are both a
// "sequence". A discarded value leaves the switch and is told as "null".
std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + describe_float(value.get<double>()) + "`";
    case Type::string:
      return "string " + quote_string(value.get_ref<const std::string&>());
    case Type::array:
    case Type::binary:
      return "sequence";
    case Type::object:
      return "map";
    case Type::discarded:
      break;
  }
  return "null";
}

std::string invalid_type(const nlohmann::json& received, std::string_view expected) {
  return "invalid type: " + describe(received) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::json& received, std::string_view expected) {
  return "invalid value: " + describe(received) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string unknown_variant(std::string_view received, std::string_view expected) {
  return "unknown variant `" + std::string(received) + "`, expected " + std::string(expected);
}

}  // namespace paneloom::base

#pragma once
// The JSON text of a message that carries a run of bytes as an array of their values.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace paneloom::base {

namespace byte_array_json_detail {

// Every byte's decimal text followed by a comma, so each byte is one copy of up to four chars.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  std::array<std::uint8_t, 256> length{};

  constexpr ByteTexts() {
    for (unsigned value = 0; value < 256; ++value) {
      std::uint8_t n = 0;
      if (value >= 100) text[value][n++] = static_cast<char>('0' + value / 100);
      if (value >= 10) text[value][n++] = static_cast<char>('0' + value / 10 % 10);
      text[value][n++] = static_cast<char>('0' + value % 10);
      text[value][n++] = ',';
      length[value] = n;
    }
  }
};

inline constexpr ByteTexts kByteTexts;

}  // namespace byte_array_json_detail

/** `prefix` + `[b,b,…]` (the bytes' values, no blanks) + `suffix`. */
inline std::string json_text_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                                        std::string_view suffix) {
  using byte_array_json_detail::kByteTexts;
  std::string out;
  out.resize(prefix.size() + 2 + 4 * bytes.size() + suffix.size());
  char* cursor = out.data();
  std::memcpy(cursor, prefix.data(), prefix.size());
  cursor += prefix.size();
  *cursor++ = '[';
  for (const std::uint8_t byte : bytes) {
    // Four chars are always copied; the length says how many of them count.
    std::memcpy(cursor, kByteTexts.text[byte].data(), 4);
    cursor += kByteTexts.length[byte];
  }
  if (!bytes.empty()) --cursor;  // the last comma
  *cursor++ = ']';
  std::memcpy(cursor, suffix.data(), suffix.size());
  cursor += suffix.size();
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return out;
}

}  // namespace paneloom::base

#pragma once
// Reading back the bytes a channel carries to the page in base64.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace paneloom::testing {

/** Standard base64 with padding; a character outside the alphabet fails the test. */
inline std::string base64_decoded(const std::string& text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  EXPECT_EQ(text.size() % 4, 0u) << text;
  std::string bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto value = kAlphabet.find(c);
    EXPECT_NE(value, std::string_view::npos) << "not base64: " << text;
    group = group << 6 | static_cast<std::uint32_t>(value & 63);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>(group >> bits & 0xff));
    }
  }
  return bytes;
}

}  // namespace paneloom::testing

#include "pty/pty_event.h"

#include <array>
#include <cstring>
#include <string_view>

namespace paneloom::pty {
namespace {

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

constexpr ByteTexts kByteTexts;

constexpr std::string_view kDataHead = R"({"type":"data","bytes":[)";
constexpr std::string_view kDataTail = "]}";

}  // namespace

std::string encode_pty_data(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.resize(kDataHead.size() + 4 * bytes.size() + kDataTail.size());
  char* cursor = out.data();
  std::memcpy(cursor, kDataHead.data(), kDataHead.size());
  cursor += kDataHead.size();
  for (const std::uint8_t byte : bytes) {
    // Four chars are always copied; the length says how many of them count.
    std::memcpy(cursor, kByteTexts.text[byte].data(), 4);
    cursor += kByteTexts.length[byte];
  }
  if (!bytes.empty()) --cursor;  // the last comma
  std::memcpy(cursor, kDataTail.data(), kDataTail.size());
  cursor += kDataTail.size();
  out.resize(static_cast<std::size_t>(cursor - out.data()));
  return out;
}

std::string encode_pty_exit(std::optional<std::int32_t> code) {
  return std::string(R"({"type":"exit","code":)") + (code ? std::to_string(*code) : "null") + "}";
}

std::string encode_pty_event(const PtyEvent& event) {
  if (const auto* data = std::get_if<PtyData>(&event)) return encode_pty_data(data->bytes);
  return encode_pty_exit(std::get<PtyExit>(event).code);
}

}  // namespace paneloom::pty

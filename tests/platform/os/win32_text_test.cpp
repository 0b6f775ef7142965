/*
 * Checks the conversions between UTF-8 and UTF-16. to_utf16 and to_utf8 return nullopt on
 * ill-formed input. to_utf8_lossy writes U+FFFD, encoded as EF BF BD, for each unpaired surrogate
 * and keeps the rest.
 */
#include "platform/os/win32_text.h"

#include <gtest/gtest.h>

#include <string>

namespace paneloom::platform::os {
namespace {

using namespace std::string_literals;

TEST(Win32Text, round_trips_every_kind_of_character_and_embedded_nuls) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  // The s suffix keeps the embedded-NUL case at its full length, where a plain literal would stop
  // at the NUL.
  const Case cases[] = {
      {"", L""},
      {"plain", L"plain"},
      {"a\0b"s, L"a\0b"s},
      {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // one character outside the basic plane: a surrogate pair
      {"\xEF\xBB\xBF", L"\uFEFF"},
      {"\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
  };
  // Every case must survive both strict directions and the lossy one unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(to_utf8_lossy(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Win32Text, bytes_that_are_not_utf8_convert_to_nothing) {
  // Each entry is ill-formed UTF-8 of a different kind, including lone, stray and cut-short
  // sequences, so strict conversion must give nothing.
  const std::string invalid[] = {
      "\xFF", "\xC3", "a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "ok\xF0\x9F\x98",
  };
  for (const auto& bytes : invalid) EXPECT_EQ(to_utf16(bytes), std::nullopt) << testing::PrintToString(bytes);
}

TEST(Win32Text, an_unpaired_surrogate_is_nothing_or_becomes_the_replacement_character) {
  struct Case {
    std::wstring utf16;
    std::string lossy;
  };
  const Case cases[] = {
      {L"\xD800", "\xEF\xBF\xBD"},
      {L"a\xDC00z", "a\xEF\xBF\xBDz"},
      {L"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order is two strays
      {L"x\xD83D", "x\xEF\xBF\xBD"},
  };
  // Strict conversion rejects the whole string, while the lossy form replaces only each stray
  // unit.
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf8(c.utf16), std::nullopt) << c.lossy;
    EXPECT_EQ(to_utf8_lossy(c.utf16), c.lossy);
  }
}

}  // namespace
}  // namespace paneloom::platform::os

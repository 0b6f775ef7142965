/*
 * Runs a table through is_valid_utf8, pairing each byte string with whether it must pass. The
 * cases cover the empty string, an embedded NUL, a byte-order mark, sequences of one to four bytes
 * up to their limits, and each ill-formed kind: a stray continuation byte, bytes that may never
 * lead, overlong forms, surrogates, values above the highest code point, truncation at the end and
 * a bad later byte.
 */
#include "platform/os/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace paneloom::platform::os {
namespace {

struct Utf8Case {
  const char* label;
  // A std::string, so that the "nul byte" row keeps all three bytes through its explicit length.
  std::string bytes;
  bool valid;
};

TEST(Utf8, accepts_well_formed_text_and_rejects_every_ill_formed_kind) {
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "plain text", true},
      {"nul byte", std::string("a\0b", 3), true},
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE4\xB8\xAD", true},
      {"byte-order mark", "\xEF\xBB\xBF{}", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"lone continuation", "\x80", false},
      {"invalid byte ff", "\xFF", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong c1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead f5", "\xF5\x80\x80\x80", false},
      {"truncated at end", "ok\xE4\xB8", false},
      {"bad third byte", "\xE4\xB8\x41", false},
      {"bad fourth byte", "\xF0\x9F\x98\x41", false},
  };
  // The label names the row that failed, since the bytes alone are hard to read in a failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.label;
}

}  // namespace
}  // namespace paneloom::platform::os

/*
 * Tests for describing JSON values in error texts and for the error templates built on them. The
 * parameter suites pin the exact wording for each kind of value, and the separate tests cover
 * strings that are not UTF-8, quoting shared with other error texts, values built in code, and
 * floats reading back exactly.
 */
#include "base/decode_errors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace paneloom::base {
namespace {

using nlohmann::json;

// One case: the JSON text to parse and the description it must get.
struct Described {
  const char* json_text;
  const char* description;
};

// Google Test calls this to print a parameter, so a failing case shows its JSON text instead of
// raw bytes.
void PrintTo(const Described& described, std::ostream* out) { *out << described.json_text; }

class DescribeParsedValue : public ::testing::TestWithParam<Described> {};

// Parsing goes through the library, so each case also fixes how the parser stores the value
// (signed, unsigned or float) before it is described.
TEST_P(DescribeParsedValue, tells_the_value_by_its_kind) {
  EXPECT_EQ(describe(json::parse(GetParam().json_text)), GetParam().description);
}

// The unsigned and signed 64-bit extremes still count as integers, and both empty and filled
// arrays and objects get the same one-word description.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, DescribeParsedValue,
    ::testing::Values(
        Described{"null", "null"}, Described{"true", "boolean `true`"}, Described{"false", "boolean `false`"},
        Described{"0", "integer `0`"}, Described{"65536", "integer `65536`"},
        Described{"18446744073709551615", "integer `18446744073709551615`"}, Described{"-1", "integer `-1`"},
        Described{"-9223372036854775808", "integer `-9223372036854775808`"}, Described{"[]", "sequence"},
        Described{"[1, \"a\"]", "sequence"}, Described{"{}", "map"}, Described{"{\"a\": 1}", "map"}));

// Whole values keep a trailing ".0" up to 1e15, and from 1e16 the exponent form is used. The last
// case is one past the largest unsigned 64-bit integer, which the parser can only hold as a
// double.
INSTANTIATE_TEST_SUITE_P(
    Floats, DescribeParsedValue,
    ::testing::Values(
        Described{"80.0", "floating point `80.0`"}, Described{"80.5", "floating point `80.5`"},
        Described{"0.1", "floating point `0.1`"}, Described{"-0.0", "floating point `-0.0`"},
        Described{"0.0", "floating point `0.0`"}, Described{"8e1", "floating point `80.0`"},
        Described{"1E2", "floating point `100.0`"}, Described{"100000.0", "floating point `100000.0`"},
        Described{"1e15", "floating point `1000000000000000.0`"}, Described{"1e16", "floating point `1e16`"},
        Described{"1e300", "floating point `1e300`"}, Described{"-1.5e300", "floating point `-1.5e300`"},
        Described{"0.00001", "floating point `0.00001`"}, Described{"1e-7", "floating point `1e-7`"},
        Described{"-2.5e-10", "floating point `-2.5e-10`"}, Described{"5e-324", "floating point `5e-324`"},
        Described{"1.7976931348623157e308", "floating point `1.7976931348623157e308`"},
        Described{"0.30000000000000004", "floating point `0.30000000000000004`"},
        Described{"18446744073709551616", "floating point `1.8446744073709552e19`"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, DescribeParsedValue,
    ::testing::Values(Described{R"("")", R"(string "")"}, Described{R"("paneId")", R"(string "paneId")"},
                      Described{R"("80")", R"(string "80")"}, Described{R"("a\\b")", R"(string "a\\b")"},
                      Described{R"("say \"hi\"")", R"(string "say \"hi\"")"},
                      Described{R"("a\tb\rc\nd")", R"(string "a\tb\rc\nd")"},
                      Described{R"("nul\u0000end")", R"(string "nul\0end")"},
                      Described{R"("\u001b[31m")", R"(string "\u{1b}[31m")"},
                      Described{R"("\u0001\u001f\u007f")", R"(string "\u{1}\u{1f}\u{7f}")"},
                      Described{R"("\u0085\u009f")", R"(string "\u{85}\u{9f}")"},
                      Described{R"("a\u200bb\u2028c\ufeff")", R"(string "a\u{200b}b\u{2028}c\u{feff}")"},
                      Described{R"("/ and ` and '")", R"(string "/ and ` and '")"},
                      Described{"\"h\u00e9llo \u65e5\u672c \U0001F600 \u00a0\"",
                                "string \"h\u00e9llo \u65e5\u672c \U0001F600 \u00a0\""}));

// A value built in code can hold bytes that are not UTF-8; the text must still be valid UTF-8,
// or the answer's JSON writer throws.
TEST(Describe, ill_formed_utf8_reads_as_replacement_characters) {
  // The three bytes that the test's name calls the replacement character.
  const std::string replacement = "\xEF\xBF\xBD";
  // In every case here each byte of an ill-formed sequence becomes its own replacement, so the
  // surrogate's three bytes give three.
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"a\xFF"
       "b",
       "string \"a" + replacement + "b\""},
      {"\xC0\x80", "string \"" + replacement + replacement + "\""},                    // overlong NUL
      {"\xE6\x97", "string \"" + replacement + replacement + "\""},                    // cut short
      {"\xED\xA0\x80", "string \"" + replacement + replacement + replacement + "\""},  // surrogate
      {"\xF4\x90\x80\x80x", "string \"" + replacement + replacement + replacement + replacement + "x\""},
  };
  // json(c.bytes) stores the bytes as they are, without the checks a parser would make.
  for (const auto& c : cases) {
    const std::string text = describe(json(c.bytes));
    EXPECT_EQ(text, c.expected);
    // A dump throws on invalid UTF-8, so this proves the description itself can go into an answer.
    EXPECT_NO_THROW((void)json(text).dump());
  }
}

// Error texts elsewhere (a shell's arguments, its directory) quote texts as a described string does.
TEST(QuoteString, escapes_quotes_backslashes_and_control_characters_as_a_described_string_does) {
  // The length is given because the text holds a NUL, which would end a C string at "a\\b\"c": a,
  // \, b, ", c, NUL, d, tab, e makes nine characters.
  const std::string text("a\\b\"c\0d\te", 9);
  EXPECT_EQ(quote_string(text), R"("a\\b\"c\0d\te")");
  // The quoted form must match the described form exactly, apart from the "string " prefix.
  EXPECT_EQ("string " + quote_string(text), describe(nlohmann::json(text)));
}

TEST(Describe, values_built_in_code_are_told_like_parsed_ones) {
  EXPECT_EQ(describe(json(5)), "integer `5`");  // held as signed, not unsigned
  EXPECT_EQ(describe(json(-5)), "integer `-5`");
  EXPECT_EQ(describe(json(2.0)), "floating point `2.0`");
  // A binary value is described as a sequence, like an array.
  EXPECT_EQ(describe(json::binary({1, 2})), "sequence");
}

// Every finite double is told in a form that reads back to exactly that double.
TEST(Describe, float_text_reads_back_to_the_same_double) {
  // The fixed seed makes every run draw the same values, so a failure repeats.
  std::mt19937_64 bits(20240611);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach subnormals, both signs and every exponent. NaNs and infinities are
    // skipped because they have no text that reads back.
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    const std::string text = describe(json(value));
    ASSERT_TRUE(text.starts_with("floating point `") && text.ends_with("`")) << text;
    // 16 is the length of "floating point `", and 17 adds the closing backtick.
    const std::string number = text.substr(16, text.size() - 17);
    // Comparing bits rather than values also tells -0.0 from 0.0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(std::strtod(number.c_str(), nullptr)),
              std::bit_cast<std::uint64_t>(value))
        << number;
    // This matches the Floats cases: for example 1e15 must read "1000000000000000.0", while 1e16
    // and larger may use the exponent.
    const bool whole_in_plain_range =
        std::fabs(value) < 1e16 && std::fabs(value) >= 1 && value == std::trunc(value);
    if (whole_in_plain_range) {
      ASSERT_TRUE(number.ends_with(".0")) << number;
    }
  }
}

// The templates embed a described value, a count or a name into the fixed wording.
TEST(Templates, fill_their_placeholders) {
  const json five = json::parse("5");
  EXPECT_EQ(invalid_type(five, "a string"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(invalid_type(json::parse("80.0"), "u16"), "invalid type: floating point `80.0`, expected u16");
  EXPECT_EQ(invalid_value(json::parse("65536"), "u16"), "invalid value: integer `65536`, expected u16");
  EXPECT_EQ(invalid_value(json::parse("-1"), "u16"), "invalid value: integer `-1`, expected u16");
  EXPECT_EQ(invalid_length(0, "struct SpawnOpts with 6 elements"),
            "invalid length 0, expected struct SpawnOpts with 6 elements");
  // The largest 64-bit length is written in full, not in exponent form.
  EXPECT_EQ(invalid_length(18446744073709551615u, "x"), "invalid length 18446744073709551615, expected x");
  EXPECT_EQ(missing_field("shell"), "missing field `shell`");
  // The received text is quoted unchanged, unlike a described string.
  EXPECT_EQ(unknown_variant("se\"t\n", "`set` or `unset`"),
            "unknown variant `se\"t\n`, expected `set` or `unset`");
  // An empty variant still gets its backticks.
  EXPECT_EQ(unknown_variant("", "`set` or `unset`"), "unknown variant ``, expected `set` or `unset`");
}

}  // namespace
}  // namespace paneloom::base

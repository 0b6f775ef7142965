/*
 * Checks parse_call_text on call text of the form {"cmd":…,"args":…}. Nesting within args up to
 * kMaxArgumentDepth parses, deeper nesting is refused with its own error, text that is not JSON
 * comes back ok as a discarded value, and minus zero keeps its sign. The helpers build nested
 * args, and depth_of measures what came out.
 */
#include "shell/call_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace paneloom::shell {
namespace {

using nlohmann::json;

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// For depth 2 this gives {"a":{"a":1}}: depth objects, each holding the next under key a.
std::string nested_objects(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += R"({"a":)";
  text += "1";
  return text + std::string(depth, '}');
}

std::string call_with_args(const std::string& args) { return R"({"cmd":"kill_pty","args":)" + args + "}"; }

/** Containers along the first member at every level. */
int depth_of(const json& value) {
  int depth = 0;
  for (const json* level = &value; level->is_structured(); ++depth) {
    // An empty container still counts as a level. For [[]], the outer array moves to the inner one
    // at depth 1, which is empty and returns 2.
    if (level->empty()) return depth + 1;
    level = level->is_array() ? &level->front() : &level->begin().value();
  }
  return depth;
}

TEST(CallText, arguments_nested_up_to_the_limit_are_read_whole) {
  for (const std::string& args : {nested_arrays(kMaxArgumentDepth), nested_objects(kMaxArgumentDepth),
                                  "[" + nested_objects(kMaxArgumentDepth - 1) + "]"}) {
    auto parsed = parse_call_text(call_with_args(args));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(depth_of(parsed.value()["args"]), kMaxArgumentDepth) << args.substr(0, 16);
  }
}

TEST(CallText, arguments_nested_past_the_limit_are_refused_without_parsing) {
  for (const std::string& args :
       {nested_arrays(kMaxArgumentDepth + 1), nested_objects(kMaxArgumentDepth + 1), nested_arrays(90000),
        // Unclosed: refused before the parser would stop at the missing brackets.
        std::string(200000, '[')}) {
    // The error must be the depth error even for 90000 levels and for input that never closes. The
    // parser's own failure would instead come back as a discarded value.
    auto parsed = parse_call_text(call_with_args(args));
    ASSERT_FALSE(parsed.ok()) << args.substr(0, 16);
    EXPECT_EQ(parsed.error(), "arguments nested too deeply");
  }
}

// Brackets inside strings, escaped quotes included, are text, not nesting.
TEST(CallText, brackets_in_strings_do_not_count) {
  // Two hundred thousand brackets inside one string, with an escaped quote between them, must not
  // count toward the depth. The decoded string shows the escape turned into a plain quote.
  const std::string deep_text = std::string(100000, '[') + R"(\"{{{)" + std::string(100000, '{');
  auto parsed = parse_call_text(call_with_args(R"({"data":")" + deep_text + R"("})"));
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value()["args"]["data"].get<std::string>(),
            std::string(100000, '[') + "\"{{{" + std::string(100000, '{'));

  auto after = parse_call_text(call_with_args(R"(["\\", )" + nested_arrays(kMaxArgumentDepth - 1) + "]"));
  EXPECT_TRUE(after.ok()) << "an escaped backslash ends before the closing quote";
  auto past = parse_call_text(call_with_args(R"(["\\", )" + nested_arrays(kMaxArgumentDepth) + "]"));
  EXPECT_FALSE(past.ok()) << "nesting after a string still counts";
}

TEST(CallText, text_that_is_not_json_is_a_discarded_value) {
  // Empty text, an unclosed brace, plain words and a trailing comma all come back ok holding a
  // discarded value, so callers must test is_discarded.
  for (const char* text : {"", "{", "not json", R"({"cmd":"x","args":[1,]})"}) {
    auto parsed = parse_call_text(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_TRUE(parsed.value().is_discarded()) << text;
  }
}

TEST(CallText, minus_zero_stays_negative_and_no_other_number_changes) {
  // -0 and -0.0 become floats with the sign bit set, at any depth. 0 and 1 stay unsigned integers,
  // and -1 stays a signed integer.
  auto parsed = parse_call_text(R"({"cmd":"x","args":[-0,0,-1,1,-0.0,[-0],{"k":-0}]})");
  ASSERT_TRUE(parsed.ok());
  const auto& args = parsed.value()["args"];
  for (const auto& minus_zero : {args[0], args[4], args[5][0], args[6]["k"]}) {
    ASSERT_TRUE(minus_zero.is_number_float()) << minus_zero;
    EXPECT_TRUE(std::signbit(minus_zero.get<double>())) << minus_zero;
  }
  EXPECT_TRUE(args[1].is_number_unsigned());
  EXPECT_EQ(args[2].get<std::int64_t>(), -1);
  EXPECT_FALSE(args[2].is_number_unsigned());
  EXPECT_TRUE(args[3].is_number_unsigned());
}

}  // namespace
}  // namespace paneloom::shell

#include "base/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace paneloom::base {
namespace {

using nlohmann::json;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// A path from the file system may hold any bytes; the page must still get valid JSON text.
TEST(JsonText, bytes_that_are_not_utf8_become_the_replacement_character) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;  // the JSON string's content
  };
  const std::string r = kReplacement;
  const std::vector<Case> cases = {
      {"well formed stays", "/home/\xC3\xA9t\xC3\xA9", "/home/\xC3\xA9t\xC3\xA9"},
      {"a stray byte", "/tmp/\xFF/sh", "/tmp/" + r + "/sh"},
      {"a lone continuation byte", "a\x80z", "a" + r + "z"},
      {"a sequence cut short at the end", "end \xE2\x82", "end " + r},
      {"a surrogate's bytes", "\xED\xA0\x80", r + r + r},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_NO_THROW(text = json_text(json(c.text))) << c.label;
    EXPECT_EQ(json::parse(text).get<std::string>(), c.expected) << c.label;
  }
}

TEST(JsonText, serves_ordered_values_too) {
  const nlohmann::ordered_json line = {{"b", "\xFF"}, {"a", 1}};
  EXPECT_EQ(json_text(line), std::string(R"({"b":")") + kReplacement + R"(","a":1})");
}

}  // namespace
}  // namespace paneloom::base

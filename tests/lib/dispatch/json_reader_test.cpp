// What the decoding rules need of the JSON reader, shown on the library the host parses with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(JsonReader, keeps_unsigned_negative_and_floating_point_apart) {
  const struct {
    const char* text;
    json::value_t kind;
  } cases[] = {
      {"0", json::value_t::number_unsigned},
      {"65535", json::value_t::number_unsigned},
      {"18446744073709551615", json::value_t::number_unsigned},
      {"-1", json::value_t::number_integer},
      {"-0", json::value_t::number_integer},
      {"-9223372036854775808", json::value_t::number_integer},
      {"80.0", json::value_t::number_float},
      {"8e1", json::value_t::number_float},
      {"8E+1", json::value_t::number_float},
      {"-0.0", json::value_t::number_float},
      {"18446744073709551616", json::value_t::number_float},  // too large for any integer kind
  };
  for (const auto& c : cases) EXPECT_EQ(json::parse(c.text).type(), c.kind) << c.text;
}

TEST(JsonReader, last_duplicate_member_wins) {
  const json value = json::parse(R"({"paneId": 5, "cols": 1, "paneId": "p"})");
  EXPECT_EQ(value.size(), 2u);
  EXPECT_EQ(value.at("paneId"), "p");
}

TEST(JsonReader, presents_members_in_ascending_byte_order) {
  const json value = json::parse("{\"z\":0, \"\u00e9\":0, \"B\":0, \"a\":0, \"_\":0, \"ab\":0, \"A\":0}");
  std::vector<std::string> names;
  for (const auto& member : value.items()) names.push_back(member.key());
  // "é" is 0xC3 0xA9 in UTF-8, after every ASCII byte.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "_", "a", "ab", "z", "\u00e9"}));
}

TEST(JsonReader, writes_compact_text) {
  EXPECT_EQ(json::parse(R"({ "b" : [1, 2.5, null], "a" : "x" })").dump(), R"({"a":"x","b":[1,2.5,null]})");
}

}  // namespace

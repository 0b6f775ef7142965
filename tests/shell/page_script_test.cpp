/*
 * Checks the script text built for the page. js_string_literal quotes text as a literal that is
 * also a valid JSON string. js_bytes_message wraps bytes as an object holding the text before
 * them, the bytes in base64 and the text after them. delivery_script groups literals per channel
 * for __paneloomDeliver, and event_script calls __paneloomEvent with a quoted name and a payload
 * inserted as it is. Results are parsed back with nlohmann::json to show what a reader sees.
 */
#include "shell/page_script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/base64.h"

namespace paneloom::shell {
namespace {

TEST(PageScript, string_literals_escape_what_would_end_or_break_them) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1b[0m\x7f", "\"\\u001b[0m\\u007f\""},
      {"line\xe2\x80\xa8sep\xe2\x80\xa9", "\"line\\u2028sep\\u2029\""},
      {"caf\xc3\xa9 \xe2\x98\x83", "\"caf\xc3\xa9 \xe2\x98\x83\""},
      {"</script>", "\"</script>\""},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(js_string_literal(text), literal);
}

TEST(PageScript, a_literal_reads_back_as_the_same_text) {
  // Every literal is also a JSON string, so a JSON reader shows what the page's parser will see.
  std::string every_byte;
  // Covers every ASCII byte except zero, which the escaping cases test; the separators and a
  // four-byte sequence are appended to it.
  for (int byte = 1; byte < 128; ++byte) every_byte.push_back(static_cast<char>(byte));
  every_byte += "\xe2\x80\xa8\xe2\x80\xa9\xf0\x9f\x98\x80";
  for (const std::string& text : {every_byte, std::string(R"({"type":"data","bytes":[27,91,48,109]})")})
    EXPECT_EQ(nlohmann::json::parse(js_string_literal(text)).get<std::string>(), text);
}

TEST(PageScript, a_bytes_message_carries_its_text_around_the_bytes_in_base64) {
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{}, ""},
      {{0}, "AA=="},
      {{0, 255}, "AP8="},
      {{'h', 'e', 'l', 'l', 'o'}, "aGVsbG8="},
      {{0xfb, 0xff, 0xbf}, "+/+/"},
      {{27, '[', '1', 'm', '\n', 0x80}, "G1sxbQqA"},
  };
  // In the parsed object, "p" holds the prefix, "b" the base64 and "s" the suffix; empty input
  // gives an empty "b".
  for (const auto& [bytes, base64] : cases) {
    const auto message = nlohmann::json::parse(js_bytes_message(R"({"type":"data","bytes":)", bytes, "}"));
    EXPECT_EQ(message, (nlohmann::json{{"p", R"({"type":"data","bytes":)"}, {"b", base64}, {"s", "}"}}));
  }
}

// A full chunk of a shell's output at its largest: a third of the size of its decimal text
// (32793 characters), and every byte read back.
TEST(PageScript, a_full_chunk_of_255_is_carried_in_10924_characters) {
  const std::vector<std::uint8_t> bytes(8192, 255);
  const auto message = nlohmann::json::parse(js_bytes_message(R"({"type":"data","bytes":)", bytes, "}"));
  const std::string base64 = message.at("b").get<std::string>();
  // 8192 bytes form ceil(8192 / 3) = 2731 groups of three, and each group takes four base64
  // characters: 2731 × 4 = 10924.
  EXPECT_EQ(base64.size(), 10924u);
  EXPECT_EQ(testing::base64_decoded(base64), std::string(8192, '\xff'));
}

TEST(PageScript, a_bytes_message_escapes_the_text_around_the_bytes) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  const auto message = nlohmann::json::parse(js_bytes_message("\"\n\xe2\x80\xa8", bytes, "</script>"));
  // The text around the bytes is escaped as a string literal, so quotes, newlines and separators
  // read back unchanged.
  EXPECT_EQ(message.at("p"), "\"\n\xe2\x80\xa8");
  EXPECT_EQ(message.at("b"), "AQID");
  EXPECT_EQ(message.at("s"), "</script>");
}

TEST(PageScript, a_delivery_groups_messages_per_channel_in_order) {
  DeliveryBatch batch;
  batch.channels.push_back({3, {js_string_literal("{\"n\":1}"), js_string_literal("{\"n\":2}")}});
  batch.channels.push_back({12, {js_string_literal("null")}});
  // Channels appear in the order they were pushed, not sorted by id (3 comes before 12), and each
  // entry is a literal already quoted.
  EXPECT_EQ(delivery_script(batch),
            R"(window.__paneloomDeliver({"3":["{\"n\":1}","{\"n\":2}"],"12":["null"]}))");
}

TEST(PageScript, an_event_names_itself_as_a_string_and_carries_its_payload) {
  // The payload is inserted as raw script text, while the event name is quoted.
  EXPECT_EQ(event_script("window.resized", R"({"height":680,"width":1000})"),
            R"(window.__paneloomEvent("window.resized",{"height":680,"width":1000}))");
}

}  // namespace
}  // namespace paneloom::shell

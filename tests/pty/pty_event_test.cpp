/*
 * Tests how terminal events reach the page. encode_pty_exit writes an exit as compact JSON. Data
 * goes through a hub channel as a prefix, the raw bytes and a suffix. The helpers take the one
 * message the hub batches for channel 1 and rebuild the page's text from that carriage. A shared
 * fixture pins the exact messages the page's decoder test also reads.
 */
#include "pty/pty_event.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "shell/channel_hub.h"
#include "support/base64.h"

namespace paneloom::pty {
namespace {

/** The one message the hub carries for what was sent on channel 1. */
std::string carried_by_the_hub(shell::ChannelHub& hub) {
  // Each test sends once on a fresh hub, so one channel with one message is expected. The
  // empty-string fallback keeps a failed check from indexing an empty vector.
  const auto batch = hub.take_batch();
  EXPECT_TRUE(batch);
  if (!batch) return {};
  EXPECT_EQ(batch->channels.size(), 1u);
  EXPECT_EQ(batch->channels[0].second.size(), 1u);
  return batch->channels.empty() || batch->channels[0].second.empty() ? std::string()
                                                                      : batch->channels[0].second[0];
}

/** What the page reads back from a carriage: the text before, the bytes' values, the text after. */
std::string read_by_the_page(const nlohmann::json& carriage) {
  // p and s are text and b is base64 bytes. The page puts the bytes' JSON array between them, so
  // bytes 104,105 give p + [104,105] + s.
  const std::string bytes = testing::base64_decoded(carriage.at("b").get<std::string>());
  const nlohmann::json values(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return carriage.at("p").get<std::string>() + values.dump() + carriage.at("s").get<std::string>();
}

TEST(PtyEvent, an_exit_is_written_without_whitespace_type_first) {
  // Unsigned codes are cast to int32, so 0xFFFFFFFF is written as -1, and an absent code as null.
  const std::pair<std::optional<std::int32_t>, const char*> cases[] = {
      {0, R"({"type":"exit","code":0})"},
      {static_cast<std::int32_t>(0xC000013Au), R"({"type":"exit","code":-1073741510})"},
      {static_cast<std::int32_t>(0xFFFFFFFFu), R"({"type":"exit","code":-1})"},
      {INT32_MIN, R"({"type":"exit","code":-2147483648})"},
      {INT32_MAX, R"({"type":"exit","code":2147483647})"},
      {std::nullopt, R"({"type":"exit","code":null})"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(encode_pty_exit(code), text);
}

TEST(PtyEvent, data_reaches_the_page_as_its_text_without_whitespace_type_first) {
  // Three runs of 255 down to 0 give 768 bytes covering every byte value.
  std::vector<std::uint8_t> every_value;
  for (int round = 0; round < 3; ++round)
    for (int value = 255; value >= 0; --value) every_value.push_back(static_cast<std::uint8_t>(value));
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{104, 105}, R"({"type":"data","bytes":[104,105]})"},
      {{0, 9, 10, 99, 100, 255}, R"({"type":"data","bytes":[0,9,10,99,100,255]})"},
      {{}, R"({"type":"data","bytes":[]})"},
      {every_value, R"({"type":"data","bytes":)" + nlohmann::json(every_value).dump() + "}"},
  };
  for (const auto& [bytes, text] : cases) {
    shell::ChannelHub hub([] {});
    ASSERT_TRUE(hub.channel(1)->send_with_bytes(kPtyDataPrefix, bytes, kPtyDataSuffix));
    const std::string carried = carried_by_the_hub(hub);
    EXPECT_EQ(read_by_the_page(nlohmann::json::parse(carried)), text) << carried;
  }
}

// The fixture is shared with the page's decoder test: the host sends exactly these messages, and
// the page reads them back as these events.
TEST(PtyEvent, crosses_to_the_page_as_the_shared_fixture_says) {
  std::ifstream file(PANELOOM_CARRIAGE_FIXTURE);
  ASSERT_TRUE(file) << PANELOOM_CARRIAGE_FIXTURE;
  // ordered_json keeps the fixture's key order, so dumping the carried object below reproduces the
  // exact text the hub must send.
  const auto fixture = nlohmann::ordered_json::parse(file);
  ASSERT_FALSE(fixture.at("cases").empty());
  for (const auto& entry : fixture.at("cases")) {
    SCOPED_TRACE(entry.at("name").get<std::string>());
    const auto& shape = entry.at("event");
    // Sent as the session threads send it, through the channel that carries it to the page.
    shell::ChannelHub hub([] {});
    const auto channel = hub.channel(1);
    if (shape.at("type") == "data") {
      ASSERT_TRUE(channel->send_with_bytes(kPtyDataPrefix, shape.at("bytes").get<std::vector<std::uint8_t>>(),
                                           kPtyDataSuffix));
      EXPECT_EQ(read_by_the_page(entry.at("carried")), entry.at("text").get<std::string>());
    } else {
      // A null code in the fixture becomes nullopt.
      const std::string text = encode_pty_exit(
          shape.at("code").is_null() ? std::nullopt : std::optional(shape.at("code").get<std::int32_t>()));
      EXPECT_EQ(text, entry.at("text").get<std::string>());
      ASSERT_TRUE(channel->send(text));
    }
    // For both kinds the hub's message must match the fixture's carried object byte for byte.
    EXPECT_EQ(carried_by_the_hub(hub), entry.at("carried").dump());
  }
}

}  // namespace
}  // namespace paneloom::pty

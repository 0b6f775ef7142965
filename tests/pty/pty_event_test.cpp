#include "pty/pty_event.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "shell/channel_hub.h"

namespace paneloom::pty {
namespace {

struct Encoded {
  PtyEvent event;
  const char* text;
};

TEST(PtyEvent, is_written_without_whitespace_type_first) {
  const Encoded cases[] = {
      {PtyData{{104, 105}}, R"({"type":"data","bytes":[104,105]})"},
      {PtyData{{0, 9, 10, 99, 100, 255}}, R"({"type":"data","bytes":[0,9,10,99,100,255]})"},
      {PtyData{}, R"({"type":"data","bytes":[]})"},
      {PtyExit{0}, R"({"type":"exit","code":0})"},
      {PtyExit{static_cast<std::int32_t>(0xC000013Au)}, R"({"type":"exit","code":-1073741510})"},
      {PtyExit{static_cast<std::int32_t>(0xFFFFFFFFu)}, R"({"type":"exit","code":-1})"},
      {PtyExit{INT32_MIN}, R"({"type":"exit","code":-2147483648})"},
      {PtyExit{INT32_MAX}, R"({"type":"exit","code":2147483647})"},
      {PtyExit{std::nullopt}, R"({"type":"exit","code":null})"},
  };
  for (const auto& [event, text] : cases) EXPECT_EQ(encode_pty_event(event), text);
}

TEST(PtyEvent, full_chunk_of_255_is_32793_characters) {
  const std::string text = encode_pty_event(PtyData{std::vector<std::uint8_t>(8192, 255)});
  EXPECT_EQ(text.size(), 32793u);
  EXPECT_EQ(text.substr(text.size() - 6), ",255]}");
}

TEST(PtyEvent, every_byte_value_reads_back_in_order) {
  std::vector<std::uint8_t> bytes;
  for (int round = 0; round < 3; ++round)
    for (int value = 255; value >= 0; --value) bytes.push_back(static_cast<std::uint8_t>(value));
  const auto parsed = nlohmann::json::parse(encode_pty_data(bytes));
  EXPECT_EQ(parsed.at("type"), "data");
  EXPECT_EQ(parsed.at("bytes").get<std::vector<std::uint8_t>>(), bytes);
}

// The fixture is shared with the page's decoder test: the host sends exactly these messages, and
// the page reads them back as these events.
TEST(PtyEvent, crosses_to_the_page_as_the_shared_fixture_says) {
  std::ifstream file(PANELOOM_CARRIAGE_FIXTURE);
  ASSERT_TRUE(file) << PANELOOM_CARRIAGE_FIXTURE;
  const auto fixture = nlohmann::ordered_json::parse(file);
  ASSERT_FALSE(fixture.at("cases").empty());
  for (const auto& entry : fixture.at("cases")) {
    SCOPED_TRACE(entry.at("name").get<std::string>());
    const auto& shape = entry.at("event");
    const PtyEvent event = shape.at("type") == "data"
                               ? PtyEvent{PtyData{shape.at("bytes").get<std::vector<std::uint8_t>>()}}
                               : PtyEvent{PtyExit{shape.at("code").is_null()
                                                      ? std::nullopt
                                                      : std::optional(shape.at("code").get<std::int32_t>())}};
    EXPECT_EQ(encode_pty_event(event), entry.at("text").get<std::string>());

    // Sent as the session threads send it, through the channel that carries it to the page.
    shell::ChannelHub hub([] {});
    const auto channel = hub.channel(1);
    if (const auto* data = std::get_if<PtyData>(&event)) {
      ASSERT_TRUE(channel->send_with_bytes(kPtyDataPrefix, data->bytes, kPtyDataSuffix));
    } else {
      ASSERT_TRUE(channel->send(encode_pty_exit(std::get<PtyExit>(event).code)));
    }
    const auto batch = hub.take_batch();
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->channels.size(), 1u);
    EXPECT_EQ(batch->channels[0].second, std::vector<std::string>{entry.at("carried").dump()});
  }
}

}  // namespace
}  // namespace paneloom::pty

/*
 * Tests the dispatch layer's argument decoding directly: parse_channel_ref on channel reference
 * strings, and the Arguments reader over a CommandRequest through its u16, channel and text
 * accessors. Requests are built by request_with with a TestAppHandle, whose recording channels let
 * a decoded channel be compared with the one for that id.
 */
#include "lib/dispatch/arguments.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "support/test_app_handle.h"

namespace paneloom::lib::dispatch {
namespace {

// One table row: the input text, and the id it should parse to, or nullopt when it is refused.
struct ChannelRef {
  const char* text;
  std::optional<std::uint64_t> id;
};

// Lets the test runner show a row by its quoted text.
void PrintTo(const ChannelRef& ref, std::ostream* out) { *out << '"' << ref.text << '"'; }

class ParseChannelRef : public ::testing::TestWithParam<ChannelRef> {};

TEST_P(ParseChannelRef, accepts_only_the_prefix_and_a_decimal_id) {
  EXPECT_EQ(parse_channel_ref(GetParam().text), GetParam().id) << GetParam().text;
}

// Only the exact prefix followed by ASCII decimal digits is accepted, leading zeros included, up
// to the uint64 maximum 18446744073709551615. One more than that overflows and is refused. Signs,
// spaces, hex, a decimal point, a second colon, a missing colon and a lowercase prefix are refused
// as well.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseChannelRef,
    ::testing::Values(ChannelRef{"__PANELOOM_CHANNEL__:0", 0}, ChannelRef{"__PANELOOM_CHANNEL__:42", 42},
                      ChannelRef{"__PANELOOM_CHANNEL__:007", 7},
                      ChannelRef{"__PANELOOM_CHANNEL__:18446744073709551615",
                                 std::numeric_limits<std::uint64_t>::max()},
                      ChannelRef{"__PANELOOM_CHANNEL__:18446744073709551616", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:", std::nullopt}, ChannelRef{"", std::nullopt},
                      ChannelRef{"42", std::nullopt}, ChannelRef{"__PANELOOM_CHANNEL__:-1", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:+1", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__: 1", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:1 ", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:1a", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:0x1", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:1.0", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:\xEF\xBC\x91", std::nullopt},  // fullwidth 1
                      ChannelRef{"__PANELOOM_CHANNEL__1", std::nullopt},
                      ChannelRef{"__paneloom_channel__:1", std::nullopt},
                      ChannelRef{" __PANELOOM_CHANNEL__:1", std::nullopt},
                      ChannelRef{"__PANELOOM_CHANNEL__:1:2", std::nullopt}));

// Builds a resize_pty request around the payload, so every error text names that command; the
// Reply is default-built because these tests never answer.
shell::CommandRequest request_with(nlohmann::json payload, std::shared_ptr<shell::AppHandle> app) {
  return shell::CommandRequest{"resize_pty", std::move(payload), std::move(app), shell::Reply()};
}

// Callers other than the page's parser may build arguments in code, where 80 is a signed integer.
TEST(Arguments, u16_takes_integers_built_in_code_by_value) {
  auto app = std::make_shared<testing::TestAppHandle>();
  // 80.0 is a floating point value even though it is whole, so it is refused by type; 65536 and -1
  // are integers refused by value as out of range.
  const auto request =
      request_with({{"zero", 0}, {"max", 65535}, {"over", 65536}, {"minus", -1}, {"wide", 80.0}}, app);
  const Arguments args(request);
  EXPECT_EQ(args.u16("zero").value(), 0);
  EXPECT_EQ(args.u16("max").value(), 65535);
  EXPECT_EQ(args.u16("over").error(),
            "invalid args `over` for command `resize_pty`: invalid value: integer `65536`, expected u16");
  EXPECT_EQ(args.u16("minus").error(),
            "invalid args `minus` for command `resize_pty`: invalid value: integer `-1`, expected u16");
  EXPECT_EQ(
      args.u16("wide").error(),
      "invalid args `wide` for command `resize_pty`: invalid type: floating point `80.0`, expected u16");
}

// The reference with id 9 must decode to the very channel the handle gives for
// recording_channel(9).
TEST(Arguments, channel_is_the_handles_channel_of_that_id) {
  auto app = std::make_shared<testing::TestAppHandle>();
  const auto request = request_with({{"onOutput", "__PANELOOM_CHANNEL__:9"}}, app);
  const auto channel = Arguments(request).channel("onOutput");
  ASSERT_TRUE(channel.ok()) << channel.error();
  EXPECT_EQ(channel.value(), app->recording_channel(9));
}

TEST(Arguments, text_is_taken_unchanged) {
  auto app = std::make_shared<testing::TestAppHandle>();
  // The length argument keeps the leading NUL byte, which the plain constructor would stop at. The
  // 8 counts NUL, space, escape, space, three high bytes and a space, and 100000 x's follow, all
  // of which text must return unchanged.
  const std::string odd = std::string("\0 \x1b \xe6\x97\xa5 ", 8) + std::string(100000, 'x');
  const auto request = request_with({{"empty", ""}, {"odd", odd}}, app);
  const Arguments args(request);
  EXPECT_EQ(args.text("empty").value(), "");
  EXPECT_EQ(args.text("odd").value(), odd);
}

}  // namespace
}  // namespace paneloom::lib::dispatch

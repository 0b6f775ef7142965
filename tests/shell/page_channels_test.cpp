/*
 * Drives PageChannels over a StandInWebHost, which records each script run in the page along with
 * the callback that answers it. A send on a channel only queues work; run_tasks runs it, and the
 * queued message then goes out as a __paneloomDeliver script. At most four deliveries wait for an
 * answer at once, and each answer given through script_results lets the next one go. A false
 * answer closes the channels in that batch, and page_replaced closes the old page's channels so
 * that late or missing answers from the old page neither hold up nor close the new page's
 * channels.
 */
#include "shell/page_channels.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stand_in_web_host.h"

namespace paneloom::shell {
namespace {

using testing::StandInWebHost;

// Larger than a batch: each message goes to the page in a batch of its own.
std::string large_message(char fill) { return "\"" + std::string(300u << 10, fill) + "\""; }

// The host is declared before the channels, so it is built first and destroyed last, outliving the
// PageChannels constructed from it.
struct Page {
  StandInWebHost host;
  PageChannels channels{host};

  // After page_replaced, asking again for the same id gives a different channel, which the
  // replacement tests rely on.
  OutputChannelPtr channel(std::uint64_t id) { return channels.hub().channel(id); }
};

TEST(PageChannels, a_send_wakes_the_main_thread_which_delivers_the_message) {
  Page page;
  ASSERT_TRUE(page.channel(7)->send(R"({"event":"data"})"));
  EXPECT_TRUE(page.host.scripts.empty()) << "delivered on the sending thread, not the main one";
  // run_tasks returns how many queued tasks it ran; the one wake-up delivers the message.
  EXPECT_EQ(page.host.run_tasks(), 1);
  ASSERT_EQ(page.host.scripts.size(), 1u);
  // The message text becomes a JSON string inside an array keyed by the channel id written as a
  // string.
  EXPECT_EQ(page.host.scripts[0], R"(window.__paneloomDeliver({"7":["{\"event\":\"data\"}"]}))");
}

TEST(PageChannels, keeps_at_most_four_deliveries_in_flight_and_sends_the_next_as_one_ends) {
  Page page;
  // Each of the six large messages needs a batch of its own, so six deliveries wait but only four
  // can start.
  for (std::uint64_t id = 1; id <= 6; ++id) ASSERT_TRUE(page.channel(id)->send(large_message('a')));
  page.host.run_tasks();
  EXPECT_EQ(page.host.scripts.size(), 4u);
  // Answering one delivery starts the fifth from within the callback, with no further run_tasks
  // call.
  page.host.script_results[0](true);
  EXPECT_EQ(page.host.scripts.size(), 5u);
  page.host.script_results[1](true);
  page.host.script_results[2](true);
  EXPECT_EQ(page.host.scripts.size(), 6u);
  // Every channel's message went, each once, in the channels' turn.
  for (std::uint64_t id = 1; id <= 6; ++id)
    EXPECT_TRUE(
        page.host.scripts[id - 1].starts_with("window.__paneloomDeliver({\"" + std::to_string(id) + "\""))
        << "delivery " << id;
}

TEST(PageChannels, a_batch_the_page_could_not_take_closes_its_channels_only) {
  Page page;
  const auto refused = page.channel(1);
  const auto other = page.channel(2);
  ASSERT_TRUE(refused->send(large_message('a')));
  ASSERT_TRUE(other->send(large_message('b')));
  page.host.run_tasks();
  ASSERT_EQ(page.host.script_results.size(), 2u);
  // The first batch carries only channel 1, so the refusal closes channel 1, while channel 2's
  // batch is answered true and stays open.
  page.host.script_results[0](false);
  page.host.script_results[1](true);
  EXPECT_FALSE(refused->send("1")) << "the sender would wait for acknowledgements that never come";
  EXPECT_TRUE(page.channels.hub().stats(1).closed);
  // Once its one message is acknowledged, channel 2 still accepts sends.
  page.channels.hub().acknowledge(2, 1);
  EXPECT_TRUE(other->send("2"));
}

TEST(PageChannels, a_failure_from_the_page_before_closes_nothing_of_the_new_one) {
  Page page;
  ASSERT_TRUE(page.channel(1)->send(large_message('a')));
  page.host.run_tasks();
  ASSERT_EQ(page.host.script_results.size(), 1u);
  page.channels.page_replaced();
  // The new page's channel 1 is not the old one's.
  const auto fresh = page.channel(1);
  // This stale refusal arrives after the replacement and must not close the new channel that has
  // the same id.
  page.host.script_results[0](false);
  EXPECT_TRUE(fresh->send("\"new\""));
  EXPECT_FALSE(page.channels.hub().stats(1).closed);
}

TEST(PageChannels, deliveries_to_a_replaced_page_do_not_hold_up_the_new_pages) {
  Page page;
  for (std::uint64_t id = 1; id <= 4; ++id) ASSERT_TRUE(page.channel(id)->send(large_message('a')));
  page.host.run_tasks();
  ASSERT_EQ(page.host.scripts.size(), 4u);
  // The old page's process is gone: those four are never answered.
  page.channels.page_replaced();
  // The four old deliveries that are never answered would otherwise fill the limit of four, yet
  // this send still goes out.
  ASSERT_TRUE(page.channel(1)->send(R"("fresh")"));
  page.host.run_tasks();
  ASSERT_EQ(page.host.scripts.size(), 5u);
  EXPECT_EQ(page.host.scripts[4], R"(window.__paneloomDeliver({"1":["\"fresh\""]}))");
}

TEST(PageChannels, late_answers_from_a_replaced_page_do_not_let_more_deliveries_go) {
  Page page;
  for (std::uint64_t id = 1; id <= 4; ++id) ASSERT_TRUE(page.channel(id)->send(large_message('a')));
  page.host.run_tasks();
  page.channels.page_replaced();
  for (std::uint64_t id = 1; id <= 6; ++id) ASSERT_TRUE(page.channel(id)->send(large_message('b')));
  page.host.run_tasks();
  ASSERT_EQ(page.host.scripts.size(), 8u);
  // The answers alternate between true and false, so both kinds are checked. Neither frees a slot
  // for the new page, which has already sent four of its six, and neither closes its channels.
  for (int old = 0; old < 4; ++old) page.host.script_results[old](old % 2 == 0);
  EXPECT_EQ(page.host.scripts.size(), 8u) << "the new page already has four in flight";
  EXPECT_FALSE(page.channels.hub().stats(1).closed) << "a refusal of the old page closes none of the new";
  // Only an answer to one of the new page's own deliveries lets its fifth go.
  page.host.script_results[4](true);
  EXPECT_EQ(page.host.scripts.size(), 9u);
}

TEST(PageChannels, a_replaced_page_closes_the_old_pages_channels) {
  Page page;
  const auto old = page.channel(3);
  page.channels.page_replaced();
  EXPECT_FALSE(old->send("\"late\""));
}

TEST(PageChannels, events_run_in_the_page_as_they_come) {
  Page page;
  // An event runs in the page at once, with no run_tasks call and no result callback, so it never
  // takes a delivery slot.
  page.channels.emit_event("window.resized", R"({"width":800,"height":600})");
  ASSERT_EQ(page.host.scripts.size(), 1u);
  EXPECT_EQ(page.host.scripts[0], R"(window.__paneloomEvent("window.resized",{"width":800,"height":600}))");
  EXPECT_TRUE(page.host.script_results.empty()) << "an event is not a delivery in flight";
}

}  // namespace
}  // namespace paneloom::shell

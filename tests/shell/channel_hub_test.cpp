/*
 * Exercises ChannelHub from both sides. Host code gets a channel by id and sends messages, each
 * queued as a JSON literal, while the page takes batches, acknowledges messages by count and
 * closes channels or the whole page. Bytes sent but not yet acknowledged count against a
 * per-channel window, so a send blocks until acknowledgements free room, and closing releases a
 * blocked send with failure. The wake callback fires when work arrives and not again until a
 * take_batch comes back empty.
 */
#include "shell/channel_hub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "support/eventually.h"

namespace paneloom::shell {
namespace {

using namespace std::chrono_literals;

using testing::eventually;

// A message whose literal ("…" with quotes) is exactly `bytes` long.
std::string message_of(std::size_t bytes) { return std::string(bytes - 2, 'm'); }

// Parses each queued literal back into its text, so tests compare plain strings.
std::vector<std::string> decoded(const std::vector<std::string>& literals) {
  std::vector<std::string> texts;
  for (const auto& literal : literals) texts.push_back(nlohmann::json::parse(literal).get<std::string>());
  return texts;
}

struct Hub {
  // wakes is declared before hub, so it is constructed before the hub that calls the callback; the
  // callback counts how often the hub asks to be flushed.
  explicit Hub(ChannelLimits limits = {}) : hub([this] { ++wakes; }, limits) {}
  std::atomic<int> wakes{0};
  ChannelHub hub;
};

TEST(ChannelHub, delivers_each_channels_messages_in_the_order_sent) {
  Hub h;
  auto first = h.hub.channel(1);
  auto second = h.hub.channel(2);
  for (const char* text : {"a", "b", "c"}) ASSERT_TRUE(first->send(text));
  ASSERT_TRUE(second->send("x"));
  ASSERT_TRUE(first->send("d"));

  auto batch = h.hub.take_batch();
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->channels.size(), 2u);
  EXPECT_EQ(batch->channels[0].first, 1u);
  // Channel 1's message sent after channel 2's still comes out grouped under channel 1, in send
  // order.
  EXPECT_EQ(decoded(batch->channels[0].second), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(batch->channels[1].first, 2u);
  EXPECT_EQ(decoded(batch->channels[1].second), (std::vector<std::string>{"x"}));
  // Everything queued was taken, so the next call returns nothing.
  EXPECT_FALSE(h.hub.take_batch());
}

TEST(ChannelHub, bytes_go_in_order_with_texts_in_their_carried_form_and_count_at_its_size) {
  Hub h;
  auto channel = h.hub.channel(4);
  const std::vector<std::uint8_t> bytes{104, 105};
  ASSERT_TRUE(channel->send("first"));
  ASSERT_TRUE(channel->send_with_bytes(R"({"bytes":)", bytes, "}"));
  ASSERT_TRUE(channel->send("last"));

  auto batch = h.hub.take_batch();
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->channels.size(), 1u);
  const auto& messages = batch->channels[0].second;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(messages[0]), "first");
  // The byte form travels as a JSON object: the prefix under p, the bytes Base64-encoded under b,
  // and the suffix under s.
  EXPECT_EQ(nlohmann::json::parse(messages[1]),
            (nlohmann::json{{"p", R"({"bytes":)"}, {"b", "aGk="}, {"s", "}"}}));
  EXPECT_EQ(nlohmann::json::parse(messages[2]), "last");
  // In-flight bytes are the sizes of the three literals as queued, the object form included, not
  // the two raw bytes.
  EXPECT_EQ(h.hub.stats(4).bytes_in_flight, messages[0].size() + messages[1].size() + messages[2].size());
}

TEST(ChannelHub, bounds_the_bytes_in_flight_and_holds_the_sender_until_the_page_acknowledges) {
  Hub h(ChannelLimits{.window_bytes = 64, .batch_bytes = 1024});
  auto channel = h.hub.channel(7);
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(channel->send(message_of(22)));
      ++sent;
    }
  });

  // Two messages (44 bytes) fit; the third (66 > 64) waits.
  ASSERT_TRUE(eventually([&] { return h.hub.stats(7).waiting_senders == 1; }));
  EXPECT_EQ(sent.load(), 2);
  EXPECT_EQ(h.hub.stats(7).bytes_in_flight, 44u);

  // Delivering frees nothing: only the page's acknowledgement does.
  auto batch = h.hub.take_batch();
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->bytes, 44u);
  EXPECT_EQ(h.hub.stats(7).waiting_senders, 1u);
  EXPECT_EQ(sent.load(), 2);

  // Acknowledging one message frees 22 bytes and leaves 22. The third send then fits (44), and the
  // fourth would make 66, so the sender blocks again with sent at 3.
  h.hub.acknowledge(7, 1);
  ASSERT_TRUE(eventually([&] { return sent.load() == 3 && h.hub.stats(7).waiting_senders == 1; }));
  EXPECT_LE(h.hub.stats(7).bytes_in_flight, 64u);

  // From here the page keeps up: each batch it takes, it acknowledges, and the sender finishes.
  while (sent.load() < 5) {
    // The page acknowledges as many messages as the batch held, so the in-flight total stays
    // within 64 while the sender finishes.
    if (auto next = h.hub.take_batch()) h.hub.acknowledge(7, next->channels.front().second.size());
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_LE(h.hub.stats(7).bytes_in_flight, 64u);
}

TEST(ChannelHub, a_channel_starts_at_its_least_window_within_the_bound) {
  // min_window_bytes sets the starting window but is capped by window_bytes here: 4096 under a 1
  // MiB bound, and 64 when the bound is only 64.
  Hub wide(ChannelLimits{.window_bytes = 1u << 20, .batch_bytes = 1024, .min_window_bytes = 4096});
  EXPECT_EQ(wide.hub.stats(wide.hub.channel(1)->id()).window_bytes, 4096u);
  Hub narrow(ChannelLimits{.window_bytes = 64, .batch_bytes = 1024, .min_window_bytes = 4096});
  EXPECT_EQ(narrow.hub.stats(narrow.hub.channel(1)->id()).window_bytes, 64u);
}

TEST(ChannelHub, a_message_larger_than_the_window_passes_when_nothing_is_in_flight) {
  Hub h(ChannelLimits{.window_bytes = 16, .batch_bytes = 1024});
  auto channel = h.hub.channel(1);
  // 100 bytes exceed the window of 16, yet with nothing in flight the send passes instead of
  // blocking for good. Acknowledging that one message frees all 100 bytes.
  ASSERT_TRUE(channel->send(message_of(100)));
  EXPECT_EQ(h.hub.stats(1).bytes_in_flight, 100u);
  auto batch = h.hub.take_batch();
  ASSERT_TRUE(batch);
  h.hub.acknowledge(1, 1);
  EXPECT_EQ(h.hub.stats(1).bytes_in_flight, 0u);
}

TEST(ChannelHub, a_send_after_the_page_closed_the_channel_fails_at_once) {
  Hub h;
  auto channel = h.hub.channel(4);
  ASSERT_TRUE(channel->send("queued"));
  // close(4) is the page closing the channel: its queued message is dropped, and later sends fail
  // without waiting.
  h.hub.close(4);
  EXPECT_FALSE(channel->send("after close"));
  EXPECT_FALSE(h.hub.take_batch()) << "queued messages of a closed channel are dropped";
  EXPECT_FALSE(h.hub.channel(4)->send("same id, same page")) << "a closed id stays closed for this page";
}

TEST(ChannelHub, closing_releases_a_waiting_sender_with_failure) {
  // A window of 30 holds one 22-byte message. The second send (44 > 30) blocks until close
  // releases it with false.
  Hub h(ChannelLimits{.window_bytes = 30, .batch_bytes = 1024});
  auto channel = h.hub.channel(9);
  ASSERT_TRUE(channel->send(message_of(22)));
  std::atomic<int> result{-1};
  std::thread sender([&] { result = channel->send(message_of(22)) ? 1 : 0; });
  ASSERT_TRUE(eventually([&] { return h.hub.stats(9).waiting_senders == 1; }));
  h.hub.close(9);
  sender.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(ChannelHub, a_new_page_closes_every_channel_of_the_old_one_and_reuses_no_state) {
  Hub h(ChannelLimits{.window_bytes = 30, .batch_bytes = 1024});
  auto old_channel = h.hub.channel(1);
  ASSERT_TRUE(old_channel->send(message_of(22)));
  std::atomic<int> result{-1};
  std::thread sender([&] { result = old_channel->send(message_of(22)) ? 1 : 0; });
  ASSERT_TRUE(eventually([&] { return h.hub.stats(1).waiting_senders == 1; }));

  // close_page ends every channel of the old page and releases the blocked send with failure. The
  // new channel 1 starts empty, so its in-flight bytes are only its own 10-byte literal.
  h.hub.close_page();
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(old_channel->send("still the old page"));

  auto new_channel = h.hub.channel(1);
  EXPECT_TRUE(new_channel->send("new page"));
  EXPECT_EQ(h.hub.stats(1).bytes_in_flight, std::string("\"new page\"").size());
}

TEST(ChannelHub, a_channel_the_page_closed_before_the_host_used_it_refuses_sends) {
  Hub h;
  h.hub.close(5);
  EXPECT_FALSE(h.hub.channel(5)->send("x"));
}

// Pages open and close a channel per pane they show: over a long session the hub must not grow.
TEST(ChannelHub, forgets_a_channel_once_both_sides_have_closed_it) {
  Hub h;
  // For each of 1000 ids, the hub keeps the entry after the host drops its channel, until the page
  // also closes it; then the entry is forgotten, so the size ends at 0.
  for (std::uint64_t id = 1; id <= 1000; ++id) {
    auto channel = h.hub.channel(id);
    ASSERT_TRUE(channel->send("x"));
    channel.reset();
    EXPECT_EQ(h.hub.size(), 1u) << "the page may still acknowledge what it was sent";
    h.hub.close(id);
  }
  EXPECT_EQ(h.hub.size(), 0u);

  auto open = h.hub.channel(2000);
  // In the other order, the page closes first and the entry goes once the host lets go of its
  // channel.
  h.hub.close(2000);
  EXPECT_EQ(h.hub.size(), 1u);
  EXPECT_FALSE(open->send("y"));
  open.reset();
  EXPECT_EQ(h.hub.size(), 0u);

  // Closed before the host used it: kept, so that the host's first use finds it closed.
  h.hub.close(3000);
  EXPECT_EQ(h.hub.size(), 1u);
  // The temporary from channel(3000) dies at the end of the statement. Having been found closed,
  // the entry is then dropped.
  EXPECT_FALSE(h.hub.channel(3000)->send("z"));
  EXPECT_EQ(h.hub.size(), 0u);
}

TEST(ChannelHub, batches_stay_near_their_size_and_channels_take_turns) {
  // 100 queued 50-byte messages face a 1000-byte batch size. The checks allow a batch to overshoot
  // by one message and require the quiet channel's single message to ride in the first batch.
  Hub h(ChannelLimits{.window_bytes = 1u << 20, .batch_bytes = 1000});
  auto flood = h.hub.channel(1);
  auto quiet = h.hub.channel(2);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(flood->send(message_of(50)));
  ASSERT_TRUE(quiet->send("late but small"));

  auto batch = h.hub.take_batch();
  ASSERT_TRUE(batch);
  EXPECT_LE(batch->bytes, 1000u + 50u);
  std::map<std::uint64_t, std::size_t> counts;
  for (const auto& [id, messages] : batch->channels) counts[id] += messages.size();
  EXPECT_EQ(counts[2], 1u) << "the quiet channel is not starved by the flooding one";
  EXPECT_GT(counts[1], 0u);

  std::size_t flood_total = counts[1];
  // Draining the rest must yield exactly 100 flood messages in all, none lost or repeated across
  // batches.
  while (auto next = h.hub.take_batch())
    for (const auto& [id, messages] : next->channels) flood_total += id == 1 ? messages.size() : 0;
  EXPECT_EQ(flood_total, 100u);
}

TEST(ChannelHub, wakes_once_until_the_queue_has_been_drained) {
  Hub h;
  auto channel = h.hub.channel(1);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(channel->send("m"));
  // Ten sends before any take_batch wake the hub only once.
  EXPECT_EQ(h.wakes.load(), 1);
  ASSERT_TRUE(h.hub.take_batch());
  ASSERT_TRUE(channel->send("m"));
  EXPECT_EQ(h.wakes.load(), 1) << "the flush in progress will find it";
  // This take_batch picks up the message sent mid-flush. The empty result after it ends the flush,
  // so the next send wakes the hub again.
  ASSERT_TRUE(h.hub.take_batch());
  EXPECT_FALSE(h.hub.take_batch());
  ASSERT_TRUE(channel->send("m"));
  EXPECT_EQ(h.wakes.load(), 2);
}

TEST(ChannelHub, acknowledgements_free_only_delivered_messages) {
  Hub h;
  auto channel = h.hub.channel(3);
  ASSERT_TRUE(channel->send(message_of(10)));
  ASSERT_TRUE(channel->send(message_of(10)));
  // Acknowledging before delivery frees nothing. After take_batch, asking for 5 frees only the 2
  // delivered, and later acknowledgements for an idle or unknown channel change nothing.
  h.hub.acknowledge(3, 2);
  EXPECT_EQ(h.hub.stats(3).bytes_in_flight, 20u) << "not delivered yet";

  ASSERT_TRUE(h.hub.take_batch());
  h.hub.acknowledge(3, 5);
  EXPECT_EQ(h.hub.stats(3).bytes_in_flight, 0u);
  EXPECT_EQ(h.hub.stats(3).unacknowledged_messages, 0u);
  h.hub.acknowledge(3, 1);
  h.hub.acknowledge(99, 1);
  EXPECT_EQ(h.hub.stats(3).bytes_in_flight, 0u);
}

TEST(ChannelHub, many_senders_on_many_channels_arrive_complete_and_in_order) {
  // The 512-byte window makes the four senders block again and again, so order and completeness
  // are checked while flow control is active. The 60-second deadline ends the loop if a sender
  // stalls.
  Hub h(ChannelLimits{.window_bytes = 512, .batch_bytes = 2048});
  constexpr int kChannels = 4;
  constexpr int kMessages = 2000;
  std::vector<std::thread> senders;
  for (int c = 1; c <= kChannels; ++c) {
    senders.emplace_back([&, c] {
      auto channel = h.hub.channel(static_cast<std::uint64_t>(c));
      for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(channel->send(std::to_string(i)));
    });
  }

  // The page: takes batches, checks the order, acknowledges what it took.
  std::map<std::uint64_t, int> next;
  int received = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (received < kChannels * kMessages && std::chrono::steady_clock::now() < deadline) {
    auto batch = h.hub.take_batch();
    if (!batch) {
      std::this_thread::yield();
      continue;
    }
    for (const auto& [id, messages] : batch->channels) {
      for (const std::string& text : decoded(messages)) ASSERT_EQ(text, std::to_string(next[id]++));
      received += static_cast<int>(messages.size());
      h.hub.acknowledge(id, messages.size());
    }
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(received, kChannels * kMessages);
}

}  // namespace
}  // namespace paneloom::shell

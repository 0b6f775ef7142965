/*
 * Keeps one Entry per channel in a shared State behind one mutex. Sender threads go through
 * HubChannel::queue, which waits on the entry's condition variable while the DrainWindow is full,
 * then appends the message and lists the entry in State::ready. The main loop's take_batch moves
 * queued messages into Delivered records, taking ready entries in turn. acknowledge pops those
 * records, feeds round trips and freed bytes to the window and wakes blocked senders. An entry is
 * erased once the page has closed it and no HubChannel handle is left; close_page closes and drops
 * all of them at once.
 */
#include "shell/channel_hub.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "shell/drain_window.h"

namespace paneloom::shell {

namespace {

// One channel's flow-control state, guarded by State::mutex; in_flight is the byte total of queued
// plus delivered-but-unacknowledged messages, and `space` wakes senders blocked in queue.
struct Entry {
  Entry(std::uint64_t channel_id, const ChannelLimits& limits)
      : id(channel_id), window({limits.min_window_bytes, limits.window_bytes, limits.drain_time}) {}

  const std::uint64_t id;
  DrainWindow window;
  std::deque<std::string> queued;
  struct Delivered {
    std::size_t size;
    DrainWindow::Clock::time_point at;
    bool into_idle_page;  // nothing else of this channel was unacknowledged when it went
  };

  std::deque<Delivered> delivered;  // delivered, unacknowledged messages, oldest first
  std::size_t in_flight = 0;
  // Senders currently blocked in queue, reported by stats.
  std::size_t waiting = 0;
  std::size_t handles = 0;  // the host's channels on it that still exist
  bool used = false;        // the host has had one
  bool ready = false;       // listed in State::ready
  bool closed = false;
  std::condition_variable space;
};

// notify_all releases every sender blocked in queue; their wait predicate sees `closed` and queue
// returns false. The entry may stay listed in State::ready, where take_batch skips it.
void close_entry(Entry& entry) {
  entry.closed = true;
  entry.queued.clear();
  entry.delivered.clear();
  entry.in_flight = 0;
  entry.space.notify_all();
}

}  // namespace

struct ChannelHub::State {
  State(std::function<void()> wake_fn, ChannelLimits channel_limits)
      : wake(std::move(wake_fn)), limits(channel_limits) {}

  const std::function<void()> wake;
  const ChannelLimits limits;
  mutable std::mutex mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<Entry>> entries;  // the current page's channels
  std::deque<std::shared_ptr<Entry>> ready;                           // entries with queued messages
  bool wake_pending = false;
};

namespace {

class HubChannel final : public OutputChannel {
 public:
  HubChannel(std::shared_ptr<ChannelHub::State> state, std::shared_ptr<Entry> entry)
      : state_(std::move(state)), entry_(std::move(entry)) {}
  ~HubChannel() override;

  bool send(std::string message) override;
  bool send_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                       std::string_view suffix) override;
  std::uint64_t id() const override { return entry_->id; }

 private:
  /** Queues one message, already in the form the page takes, waiting while the window is full. */
  bool queue(std::string literal);

  const std::shared_ptr<ChannelHub::State> state_;
  const std::shared_ptr<Entry> entry_;
};

}  // namespace

// Once the page has closed it too, nothing will use the entry again: the hub forgets it.
HubChannel::~HubChannel() {
  std::lock_guard lock(state_->mutex);
  // The identity check matters after close_page: a new page may have made a fresh Entry under the
  // same id, which an old page's handle must not erase.
  if (--entry_->handles != 0 || !entry_->closed) return;
  const auto found = state_->entries.find(entry_->id);
  if (found != state_->entries.end() && found->second == entry_) state_->entries.erase(found);
}

bool HubChannel::send(std::string message) {
  // Escaping happens here, on the sender's thread, so the main loop only concatenates.
  return queue(js_string_literal(message));
}

bool HubChannel::send_with_bytes(std::string_view prefix, std::span<const std::uint8_t> bytes,
                                 std::string_view suffix) {
  return queue(js_bytes_message(prefix, bytes, suffix));
}

bool HubChannel::queue(std::string literal) {
  const std::size_t size = literal.size();
  Entry& entry = *entry_;
  // An empty window always admits one message, so one larger than window.bytes() goes out alone
  // instead of blocking for ever. With a 128 KiB window, a 200 KiB message passes when nothing is
  // in flight, while a 40 KiB message waits when 100 KiB is in flight.
  const auto fits = [&] { return entry.in_flight == 0 || entry.in_flight + size <= entry.window.bytes(); };

  std::unique_lock lock(state_->mutex);
  if (!entry.closed && !fits()) {
    // Marks that the page, not the producer, set the pace, so the window may resize at the end of
    // the current measuring span.
    entry.window.held();
    ++entry.waiting;
    entry.space.wait(lock, [&] { return entry.closed || fits(); });
    --entry.waiting;
  }
  if (entry.closed) return false;
  entry.queued.push_back(std::move(literal));
  entry.in_flight += size;
  // The ready flag keeps each entry listed in State::ready at most once.
  if (!entry.ready) {
    entry.ready = true;
    state_->ready.push_back(entry_);
  }
  // wake_pending folds many sends into one wake until take_batch comes back empty. The wake runs
  // after unlocking, so it can post work without holding the mutex.
  const bool wake = !state_->wake_pending;
  state_->wake_pending = true;
  lock.unlock();
  if (wake) state_->wake();
  return true;
}

ChannelHub::ChannelHub(std::function<void()> wake, ChannelLimits limits)
    : state_(std::make_shared<State>(std::move(wake), limits)) {}

ChannelHub::~ChannelHub() { close_page(); }

OutputChannelPtr ChannelHub::channel(std::uint64_t id) {
  std::lock_guard lock(state_->mutex);
  auto& entry = state_->entries[id];
  if (!entry) entry = std::make_shared<Entry>(id, state_->limits);
  ++entry->handles;
  entry->used = true;
  return std::make_shared<HubChannel>(state_, entry);
}

std::optional<DeliveryBatch> ChannelHub::take_batch() {
  std::lock_guard lock(state_->mutex);
  DeliveryBatch batch;
  std::unordered_map<std::uint64_t, std::size_t> group_of;
  const auto now = DrainWindow::Clock::now();
  // The limit is checked before each message is added, so a batch can exceed batch_bytes by its
  // last message. With batch_bytes 256 KiB the share is 64 KiB: a channel holding ten 30 KiB
  // messages gives three (90 KiB), then goes to the back of ready.
  while (!state_->ready.empty() && batch.bytes < state_->limits.batch_bytes) {
    std::shared_ptr<Entry> entry = std::move(state_->ready.front());
    state_->ready.pop_front();
    entry->ready = false;
    // Entries closed or emptied since they were listed are dropped from ready here.
    if (entry->closed || entry->queued.empty()) continue;

    // group_of keeps one group per channel when the same entry comes round again in this batch, so
    // its messages stay in order under one id.
    auto [group, added] = group_of.try_emplace(entry->id, batch.channels.size());
    if (added) batch.channels.emplace_back(entry->id, std::vector<std::string>{});
    auto& messages = batch.channels[group->second].second;
    // One channel's share of a batch is bounded too, so a flooding channel leaves room for the others.
    const std::size_t share = state_->limits.batch_bytes / 4;
    std::size_t taken = 0;
    while (!entry->queued.empty() && taken < share && batch.bytes < state_->limits.batch_bytes) {
      std::string& message = entry->queued.front();
      taken += message.size();
      batch.bytes += message.size();
      // The first unacknowledged message reaches a page with nothing else of this channel to
      // handle, so its acknowledgement measures a round trip without backlog.
      entry->delivered.push_back({message.size(), now, entry->delivered.empty()});
      messages.push_back(std::move(message));
      entry->queued.pop_front();
    }
    if (!entry->queued.empty()) {
      entry->ready = true;
      state_->ready.push_back(std::move(entry));
    }
  }
  // wake_pending clears only here, so the next send wakes again.
  if (batch.channels.empty()) {
    state_->wake_pending = false;
    return std::nullopt;
  }
  return batch;
}

void ChannelHub::acknowledge(std::uint64_t id, std::size_t count) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->entries.find(id);
  // Ids the hub has forgotten, or never had, are ignored.
  if (found == state_->entries.end()) return;
  Entry& entry = *found->second;
  const auto now = DrainWindow::Clock::now();
  std::size_t freed = 0;
  // A count larger than the number of delivered messages stops at the last one.
  for (; count > 0 && !entry.delivered.empty(); --count) {
    const auto& message = entry.delivered.front();
    if (message.into_idle_page) entry.window.idle_round_trip(now - message.at);
    freed += message.size;
    entry.delivered.pop_front();
  }
  if (freed == 0) return;
  entry.in_flight -= freed;
  entry.window.acknowledged(freed, now);
  entry.space.notify_all();
}

void ChannelHub::close(std::uint64_t id) {
  std::lock_guard lock(state_->mutex);
  auto& entry = state_->entries[id];
  // A channel closed before the host ever used it stays closed for this page.
  if (!entry) entry = std::make_shared<Entry>(id, state_->limits);
  close_entry(*entry);
  // Closed on both sides: nothing will use it again.
  if (entry->used && entry->handles == 0) state_->entries.erase(id);
}

std::size_t ChannelHub::size() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries.size();
}

void ChannelHub::close_page() {
  std::lock_guard lock(state_->mutex);
  // Entries are closed before the map is cleared, so handles still holding them see `closed` and
  // their destructors find no map entry to erase.
  for (auto& [id, entry] : state_->entries) close_entry(*entry);
  state_->entries.clear();
  state_->ready.clear();
}

ChannelStats ChannelHub::stats(std::uint64_t id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->entries.find(id);
  // An unknown id yields all-zero stats with closed false.
  if (found == state_->entries.end()) return {};
  const Entry& entry = *found->second;
  return ChannelStats{entry.in_flight,        entry.window.bytes(), entry.queued.size(),
                      entry.delivered.size(), entry.waiting,        entry.closed};
}

}  // namespace paneloom::shell

#include "shell/window_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/stand_in_native_window.h"

namespace paneloom::shell {
namespace {

using nlohmann::json;
using testing::StandInNativeWindow;

struct Page {
  Page()
      : operations(window, [this](std::string_view name, std::string payload) {
          events.emplace_back(std::string(name), std::move(payload));
        }) {}

  Result<json> perform(const std::string& operation, json args = json::object()) {
    return operations.perform(operation, args);
  }
  // A failing ASSERT in these void helpers ends only the helper, not the calling test.
  void listen(const char* event) { ASSERT_TRUE(perform("event.listen", {{"event", event}}).ok()); }
  void unlisten(const char* event) { ASSERT_TRUE(perform("event.unlisten", {{"event", event}}).ok()); }

  StandInNativeWindow window;
  std::vector<std::pair<std::string, std::string>> events;
  WindowOperations operations;
};

TEST(WindowOperations, offers_the_page_each_operation_once_and_four_by_default) {
  const std::vector<std::string_view> names = {
      "window.is_maximized",    "window.minimize", "window.maximize",       "window.unmaximize",
      "window.toggle_maximize", "window.close",    "window.start_dragging", "window.drag_region_maximize",
      "event.listen",           "event.unlisten",  "clipboard.read_text"};
  // Whole vectors are compared, so order matters and a new operation must appear here in its
  // place.
  EXPECT_EQ(WindowOperations::operation_names(), names);
  const std::vector<std::string_view> by_default = {"window.is_maximized", "window.drag_region_maximize",
                                                    "event.listen", "event.unlisten"};
  // Only these four come without a grant; as the shell tests show, the others must be granted by
  // name.
  EXPECT_EQ(WindowOperations::default_operations(), by_default);
}

TEST(WindowOperations, each_operation_asks_the_window_for_its_own_change) {
  struct Case {
    const char* operation;
    bool maximized_before;
    std::vector<std::string> calls;
  };
  // Toggle and drag-region maximise choose by the current state: not maximised leads to maximize,
  // maximised to unmaximize; every operation here answers null.
  const std::vector<Case> cases = {
      {"window.minimize", false, {"minimize"}},
      {"window.maximize", false, {"maximize"}},
      {"window.unmaximize", true, {"unmaximize"}},
      {"window.toggle_maximize", false, {"maximize"}},
      {"window.toggle_maximize", true, {"unmaximize"}},
      {"window.drag_region_maximize", false, {"maximize"}},
      {"window.drag_region_maximize", true, {"unmaximize"}},
      {"window.close", false, {"close"}},
  };
  for (const Case& c : cases) {
    Page page;
    page.window.maximized = c.maximized_before;
    auto done = page.perform(c.operation);
    ASSERT_TRUE(done.ok()) << c.operation << ": " << done.error();
    EXPECT_EQ(done.value(), json(nullptr)) << c.operation;
    EXPECT_EQ(page.window.calls, c.calls) << c.operation << (c.maximized_before ? " (maximised)" : "");
  }
}

TEST(WindowOperations, tells_whether_the_window_is_maximised_and_refuses_what_it_does_not_offer) {
  Page page;
  EXPECT_EQ(page.perform("window.is_maximized").value(), json(false));
  page.window.maximized = true;
  EXPECT_EQ(page.perform("window.is_maximized").value(), json(true));
  auto unknown = page.perform("window.set_title", {{"title", "x"}});
  ASSERT_FALSE(unknown.ok());
  // A name not offered is refused with "<name> is not available" and makes no request of the
  // window.
  EXPECT_EQ(unknown.error(), "window.set_title is not available");
  EXPECT_TRUE(page.window.calls.empty());
}

TEST(WindowOperations, tells_the_page_of_new_sizes_only_while_it_listens) {
  Page page;
  const auto resize = [&](int width, int height) { page.window.events().resized(width, height); };
  resize(900, 600);
  EXPECT_TRUE(page.events.empty());
  // Listening counts: two listens need two unlistens, so the 1001 resize still arrives and only
  // 1002 is dropped; payload keys come out sorted.
  page.listen("window.resized");
  page.listen("window.resized");
  resize(1000, 680);
  page.unlisten("window.resized");
  resize(1001, 680);  // one listener is left
  page.unlisten("window.resized");
  resize(1002, 680);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"window.resized", R"({"height":680,"width":1000})"},
      {"window.resized", R"({"height":680,"width":1001})"}};
  EXPECT_EQ(page.events, expected);
}

TEST(WindowOperations, more_unlistens_than_listens_leave_none_not_fewer) {
  Page page;
  // The count does not drop below zero, so one listen after two extra unlistens is enough to
  // receive the event.
  page.unlisten("window.resized");
  page.unlisten("window.resized");
  page.listen("window.resized");
  page.window.events().resized(800, 600);
  EXPECT_EQ(page.events.size(), 1u);
}

TEST(WindowOperations, a_new_page_starts_without_listeners) {
  Page page;
  page.listen("window.resized");
  page.listen("window.close_requested");
  // forget_listeners drops every count at once, so a following system close is not held and the
  // window closes.
  page.operations.forget_listeners();
  page.window.events().resized(800, 600);
  EXPECT_FALSE(page.window.system_close());
  EXPECT_TRUE(page.window.closed);
  EXPECT_TRUE(page.events.empty());
}

TEST(WindowOperations, listening_to_an_unknown_event_is_refused_by_name) {
  Page page;
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"event", "window.moved"}}, R"(unknown event "window.moved")"},
      {{{"event", 3}}, "unknown event 3"},
      {json::object(), "unknown event (none)"},
  };
  for (const auto& [args, refusal] : cases) {
    for (const char* operation : {"event.listen", "event.unlisten"}) {
      auto done = page.perform(operation, args);
      ASSERT_FALSE(done.ok()) << operation << " " << args.dump();
      EXPECT_EQ(done.error(), refusal);
    }
  }
}

TEST(WindowOperations, a_close_nobody_listens_for_closes_at_once) {
  Page by_system;
  // system_close returns true only when the close is held for a listening page; here it is false
  // and the window closes at once, as with request_close.
  EXPECT_FALSE(by_system.window.system_close());
  Page by_signal;
  by_signal.operations.request_close();
  for (const Page* page : {&by_system, &by_signal}) {
    EXPECT_TRUE(page->events.empty());
    EXPECT_TRUE(page->window.close_waits.empty());
    EXPECT_EQ(page->window.calls, std::vector<std::string>{"close"});
  }
}

TEST(WindowOperations, a_listening_page_is_asked_once_and_closed_after_the_wait) {
  Page page;
  page.listen("window.close_requested");
  // The first system close sends the event with a null payload and starts a 1500 ms wait; the
  // second close and request_close during the wait add neither another event nor another wait.
  EXPECT_TRUE(page.window.system_close());
  EXPECT_TRUE(page.window.system_close());  // while the page saves, a second request changes nothing
  page.operations.request_close();
  ASSERT_EQ(page.events.size(), 1u);
  EXPECT_EQ(page.events[0], std::make_pair(std::string("window.close_requested"), std::string("null")));
  ASSERT_EQ(page.window.close_waits.size(), 1u);
  EXPECT_EQ(page.window.close_waits[0], std::chrono::milliseconds(1500));
  EXPECT_FALSE(page.window.closed);
  // Once the wait ends the window closes, and the handshake is over, so a later system close goes
  // straight through.
  page.window.wait_over();
  EXPECT_TRUE(page.window.closed);
  // The close goes through now: the window's own close request is not held up again.
  EXPECT_FALSE(page.window.system_close());
  EXPECT_EQ(page.events.size(), 1u);
}

TEST(WindowOperations, the_page_closing_the_window_ends_the_wait) {
  Page page;
  page.listen("window.close_requested");
  ASSERT_TRUE(page.window.system_close());
  // window.close during the wait closes the window while close_wait_over stays false, and a later
  // request_close adds no second close request.
  ASSERT_TRUE(page.perform("window.close").ok());
  EXPECT_TRUE(page.window.closed);
  EXPECT_FALSE(page.window.close_wait_over) << "the wait was not cancelled";
  page.operations.request_close();  // already on its way
  EXPECT_EQ(page.window.calls, std::vector<std::string>{"close"});
}

// Every press has 1 as its first field, so only position and time differ between cases; the time
// wraps as a 32-bit count.
PointerPress press_at(double x, double y, std::uint32_t time_ms) { return PointerPress{1, x, y, time_ms}; }

TEST(WindowOperations, only_a_single_press_still_held_moves_the_window) {
  struct Case {
    const char* what;
    std::vector<PointerPress> presses;  // each released before the next, the last one held
    bool moves;
  };
  // A press close in time and place to the one before counts as a double press and may not drag,
  // while a third press starts over. From the cases, 300 ms later with a 2-by-3 shift is a double
  // press, but 401 ms later or 6 across is not; 0x40 after 0xFFFFFF00 is 320 ms later once the
  // clock wraps, so it is still a double press.
  const std::vector<Case> cases = {
      {"a single press", {press_at(10, 10, 1000)}, true},
      {"the second of a double press", {press_at(10, 10, 1000), press_at(12, 13, 1300)}, false},
      {"the third press of three",
       {press_at(10, 10, 1000), press_at(10, 10, 1200), press_at(10, 10, 1400)},
       true},
      {"a second press too late", {press_at(10, 10, 1000), press_at(10, 10, 1401)}, true},
      {"a second press too far", {press_at(10, 10, 1000), press_at(16, 10, 1100)}, true},
      {"a second press as the clock wraps", {press_at(10, 10, 0xFFFFFF00u), press_at(10, 10, 0x40u)}, false},
  };
  for (const Case& c : cases) {
    Page page;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      page.window.press(c.presses[i]);
      if (i + 1 < c.presses.size()) page.window.release();
    }
    auto done = page.perform("window.start_dragging");
    EXPECT_EQ(done.ok(), c.moves) << c.what;
    if (c.moves) {
      ASSERT_EQ(page.window.moves.size(), 1u) << c.what;
      // The move uses the held press itself, with its time and position.
      EXPECT_EQ(page.window.moves[0].time_ms, c.presses.back().time_ms) << c.what;
      EXPECT_EQ(page.window.moves[0].x, c.presses.back().x) << c.what;
    } else {
      EXPECT_EQ(done.error(), "window.start_dragging needs the primary button held down") << c.what;
      EXPECT_TRUE(page.window.moves.empty()) << c.what;
    }
  }
}

TEST(WindowOperations, a_press_moves_the_window_once_and_never_after_its_release) {
  Page page;
  page.window.press(press_at(5, 5, 100));
  ASSERT_TRUE(page.perform("window.start_dragging").ok());
  // A press is used up by its first drag, and a released press never drags.
  EXPECT_FALSE(page.perform("window.start_dragging").ok()) << "one press moved the window twice";

  page.window.press(press_at(300, 5, 5000));
  page.window.release();
  EXPECT_FALSE(page.perform("window.start_dragging").ok()) << "a released press moved the window";

  // The system lost the release (the button is up), though the page saw none.
  page.window.press(press_at(300, 5, 9000));
  // When the window reports the button up, the press counts as released even though no release was
  // seen.
  page.window.button_down = false;
  EXPECT_FALSE(page.perform("window.start_dragging").ok());
  EXPECT_EQ(page.window.moves.size(), 1u);
}

TEST(WindowOperations, a_window_that_does_not_see_presses_counts_them_when_asked_to_move) {
  Page page;
  // Without press events, current_press is read at each request, and the double-press timing still
  // holds: 250 ms after the first is refused, while the press at 4000 is allowed.
  page.window.button_down = true;
  page.window.current_press = press_at(40, 8, 2000);
  ASSERT_TRUE(page.perform("window.start_dragging").ok());
  // The second press of a double press, as the page asks again.
  page.window.current_press = press_at(41, 8, 2250);
  EXPECT_FALSE(page.perform("window.start_dragging").ok());
  page.window.current_press = press_at(41, 8, 4000);
  EXPECT_TRUE(page.perform("window.start_dragging").ok());
  // The button is up: nothing to move with.
  page.window.button_down = false;
  page.window.current_press.reset();
  EXPECT_FALSE(page.perform("window.start_dragging").ok());
  EXPECT_EQ(page.window.moves.size(), 2u);
}

TEST(WindowOperations, reads_the_clipboard_later_and_nothing_else) {
  Page page;
  page.window.clipboard = "ls -la\n";
  std::optional<Result<json>> read;
  // perform_later answers through the callback, here before it returns; it returns false for any
  // other operation and then makes no request of the window.
  ASSERT_TRUE(page.operations.perform_later("clipboard.read_text", json::object(),
                                            [&](Result<json> text) { read = std::move(text); }));
  ASSERT_TRUE(read.has_value() && read->ok());
  EXPECT_EQ(read->value(), json("ls -la\n"));
  EXPECT_FALSE(page.operations.perform_later("window.minimize", json::object(), [](Result<json>) {}));
  EXPECT_FALSE(page.operations.perform_later("window.set_title", json::object(), [](Result<json>) {}));
  EXPECT_TRUE(page.window.calls.empty());
  // Asked to answer at once, it refuses as for any operation it does not offer now.
  EXPECT_EQ(page.perform("clipboard.read_text").error(), "clipboard.read_text is not available");
}

}  // namespace
}  // namespace paneloom::shell

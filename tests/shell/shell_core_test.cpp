#include "shell/shell_core.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/stand_in_native_window.h"
#include "support/stand_in_web_host.h"

namespace paneloom::shell {
namespace {

using nlohmann::json;
using testing::StandInNativeWindow;
using testing::StandInWebHost;

AppContext main_window_context() {
  AppContext context;
  context.identity.identifier = "com.tavic.paneloom";
  context.window.label = "main";
  // minimize and close are granted beyond the default, so window.maximize is refused.
  context.permissions =
      PermissionAuthority::resolve({{{"main"}, {"default", "window.minimize", "window.close"}}}).value();
  return context;
}

struct Answers {
  std::mutex mutex;
  std::vector<Answer> received;

  std::shared_ptr<AnswerOnce> next() {
    // Each call gets its own AnswerOnce, and all of them record into one vector in arrival order.
    return std::make_shared<AnswerOnce>([this](Answer answer) {
      const std::lock_guard lock(mutex);
      received.push_back(std::move(answer));
    });
  }
  std::vector<Answer> all() {
    const std::lock_guard lock(mutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads still
    // answer.
    return received;
  }
};

// The shell as a window shell makes it, with a stand-in for its window and its web view.
struct Shell {
  explicit Shell(CommandHandler handler)
      : context(main_window_context()),
        core(context,
             ShellParts{std::make_shared<ManagedState>(), std::move(handler), [this] { ++replaced; }}, page,
             window) {}

  void call(const std::string& text) { core.call(text, answers.next()); }

  AppContext context;
  StandInWebHost page;
  StandInNativeWindow window;
  int replaced = 0;
  Answers answers;
  ShellCore core;
};

bool handles_nothing(CommandRequest) { return false; }

TEST(ShellCore, routes_window_operations_by_the_grant_and_host_commands_to_the_handler) {
  std::vector<std::string> commands;
  Shell shell([&](CommandRequest request) {
    commands.push_back(request.name);
    if (request.name != "load_profiles") return false;
    request.reply.resolve(json{{"app", request.app->identifier()}});
    return true;
  });
  shell.call(R"({"cmd": "window.minimize"})");
  shell.call(R"({"cmd": "window.maximize"})");  // not in the grant
  shell.call(R"({"cmd": "load_profiles", "args": {}})");
  shell.call(R"({"cmd": "fly"})");
  // Malformed JSON is answered with a failure and never reaches the handler, which is why commands
  // holds only load_profiles and fly.
  shell.call("not json");
  const auto answers = shell.answers.all();
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(shell.window.calls, std::vector<std::string>{"minimize"});
  EXPECT_FALSE(answers[1].ok);
  EXPECT_EQ(answers[1].json, R"("window.maximize not allowed on window main")");
  EXPECT_TRUE(answers[2].ok);
  EXPECT_EQ(answers[2].json, R"({"app":"com.tavic.paneloom"})");
  EXPECT_FALSE(answers[3].ok);
  EXPECT_EQ(answers[3].json, R"("Command fly not found")");
  EXPECT_FALSE(answers[4].ok);
  // An unknown command still reaches the handler first; only when it returns false is the "Command
  // ... not found" answer sent.
  EXPECT_EQ(commands, (std::vector<std::string>{"load_profiles", "fly"}));
}

TEST(ShellCore, a_commands_channel_reaches_the_page_from_another_thread_in_order) {
  Shell shell([](CommandRequest request) {
    auto channel = request.app->channel(
        request.payload.index() == 0 ? std::get<json>(request.payload).at("onOutput").get<std::uint64_t>()
                                     : 0);
    // join keeps the sends and the resolve on another thread yet finished before the handler
    // returns.
    std::thread([channel, reply = std::move(request.reply)]() mutable {
      channel->send("\"one\"");
      channel->send("\"two\"");
      reply.resolve(json(nullptr));
    }).join();
    return true;
  });
  shell.call(R"({"cmd": "spawn_pty", "args": {"onOutput": 5}})");
  // Messages sent from another thread wait as tasks until the page host runs them; both then
  // arrive batched in one deliver script keyed by channel id, in send order.
  shell.page.run_tasks();
  ASSERT_EQ(shell.page.scripts.size(), 1u);
  EXPECT_EQ(shell.page.scripts[0], R"(window.__paneloomDeliver({"5":["\"one\"","\"two\""]}))");
  ASSERT_EQ(shell.answers.all().size(), 1u);
  // The page acknowledges through the router.
  shell.call(R"({"cmd": "channel.ack", "args": {"acks": {"5": 2}}})");
  EXPECT_TRUE(shell.answers.all().back().ok);
  EXPECT_EQ(shell.core.channels().hub().stats(5).unacknowledged_messages, 0u);
}

TEST(ShellCore, window_events_reach_the_page_while_it_listens) {
  Shell shell(handles_nothing);
  shell.call(R"({"cmd": "event.listen", "args": {"event": "window.resized"}})");
  shell.window.events().resized(1000, 680);
  ASSERT_EQ(shell.page.scripts.size(), 1u);
  EXPECT_EQ(shell.page.scripts[0], R"(window.__paneloomEvent("window.resized",{"height":680,"width":1000}))");
}

TEST(ShellCore, a_replaced_page_loses_its_channels_and_listeners_and_what_it_owned) {
  Shell shell(handles_nothing);
  shell.call(R"({"cmd": "event.listen", "args": {"event": "window.close_requested"}})");
  const auto channel = shell.core.channels().hub().channel(2);
  // page_replaced closes existing channels, drops listeners and runs the replacement callback, so
  // a later system close is no longer held and the window closes.
  shell.core.page_replaced();
  EXPECT_EQ(shell.replaced, 1);
  EXPECT_FALSE(channel->send("\"late\""));
  EXPECT_FALSE(shell.window.system_close()) << "the old page's listener held the window open";
  EXPECT_TRUE(shell.window.closed);
}

}  // namespace
}  // namespace paneloom::shell

#include "shell/shell_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/stand_in_native_window.h"
#include "support/stand_in_web_host.h"

namespace paneloom::shell {
namespace {

using nlohmann::json;
using testing::StandInNativeWindow;
using testing::StandInWebHost;

// A window shell that records what the application asks of it and hands the test its events.
class StandInWindowShell final : public WindowShell {
 public:
  // Events are stored before open_error is checked, so even a failing open leaves them set;
  // returning Err makes start fail before anything is loaded.
  Status open(const AppContext&, ShellEvents given) override {
    log.push_back("open");
    events = std::move(given);
    if (!open_error.empty()) return Err{open_error};
    return ok_status();
  }
  NativeWindow& window() override { return native_window; }
  WebHost& web_host() override { return host; }
  std::string page_address(std::string_view content) const override {
    return "stand-in://page/" + std::string(content);
  }
  // The log line counts the addresses loaded at the moment of showing, which is how the first test
  // proves the page loaded before the window was shown.
  void show() override { log.push_back("show, " + std::to_string(host.addresses.size()) + " loaded"); }
  // during_loop lets a test act from inside the loop, as when the window is destroyed while it
  // runs.
  void run_loop() override {
    log.push_back("run");
    if (during_loop) during_loop();
  }
  void quit_loop() override { log.push_back("quit"); }
  void shut_down() override { log.push_back("shut down"); }
  void report_error(const std::string& line, const std::string& what, const std::string& title) override {
    reports.push_back(line + " | " + what + " | " + title);
  }

  std::string open_error;
  std::function<void()> during_loop;
  ShellEvents events;
  StandInNativeWindow native_window;
  StandInWebHost host;
  std::vector<std::string> log;
  std::vector<std::string> reports;
};

AppContext main_window_context() {
  AppContext context;
  context.identity.identifier = "com.tavic.paneloom";
  context.identity.product_name = "Paneloom";
  context.window.label = "main";
  context.window.content = "index.html";
  // The main window gets only the default set and window.close, so window.minimize is refused in
  // the routing test.
  context.permissions = PermissionAuthority::resolve({{{"main"}, {"default", "window.close"}}}).value();
  return context;
}

struct TestApp {
  // The default handler claims no command, so every host command falls through to the not-found
  // answer.
  explicit TestApp(CommandHandler handler = [](CommandRequest) { return false; }) {
    auto made = std::make_unique<StandInWindowShell>();
    // The raw pointer is taken before ownership moves into ShellApp and stays valid while app
    // lives.
    shell = made.get();
    app = std::make_unique<ShellApp>(
        main_window_context(),
        ShellParts{std::make_shared<ManagedState>(), std::move(handler), [this] { ++replaced; }},
        std::move(made));
  }

  /** A call from the page as the shell hands it on; the answer's JSON text, prefixed "error: " if it failed.
   */
  std::string call(const std::string& text) {
    // The tests expect the answer before call returns; if none arrives by then, the placeholder is
    // what gets compared.
    std::string answered = "(no answer)";
    shell->events.call(text, std::make_shared<AnswerOnce>([&](Answer answer) {
                         answered = answer.ok ? answer.json : "error: " + answer.json;
                       }));
    return answered;
  }

  StandInWindowShell* shell = nullptr;
  std::unique_ptr<ShellApp> app;
  int replaced = 0;
};

TEST(ShellApp, opens_the_shell_then_loads_the_page_of_its_origin_before_showing_the_window) {
  TestApp app;
  ASSERT_TRUE(app.app->start());
  EXPECT_EQ(app.shell->log, (std::vector<std::string>{"open", "show, 1 loaded"}));
  EXPECT_EQ(app.shell->host.addresses, std::vector<std::string>{"stand-in://page/index.html"});
}

TEST(ShellApp, a_shell_that_cannot_open_loads_and_shows_nothing_and_its_failure_is_told) {
  TestApp app;
  app.shell->open_error = "the WebView2 Runtime is missing";
  const Status started = app.app->start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "the WebView2 Runtime is missing");
  EXPECT_EQ(app.shell->log, std::vector<std::string>{"open"});
  EXPECT_TRUE(app.shell->host.addresses.empty());
  // The first field is the error prefixed with "Failed to setup app: ", the second the bare error,
  // the third the product name as title.
  app.app->report_setup_failure(started.error());
  EXPECT_EQ(app.shell->reports,
            std::vector<std::string>{"Failed to setup app: the WebView2 Runtime is missing | the WebView2 "
                                     "Runtime is missing | Paneloom"});
}

TEST(ShellApp, the_pages_calls_reach_the_window_operations_and_the_command_handler) {
  std::vector<std::string> commands;
  TestApp app([&](CommandRequest request) {
    commands.push_back(request.name);
    if (request.name != "load_profiles") return false;
    request.reply.resolve(json{{"profiles", 0}});
    return true;
  });
  ASSERT_TRUE(app.app->start());
  // The reply's JSON comes back compact, whatever the spacing of the request.
  EXPECT_EQ(app.call(R"({"cmd": "load_profiles", "args": {}})"), R"({"profiles":0})");
  // A refused window operation is answered with a JSON string naming the operation and the window
  // label, and reaches neither the native window nor the command handler.
  EXPECT_EQ(app.call(R"({"cmd": "window.minimize"})"),
            R"(error: "window.minimize not allowed on window main")");
  EXPECT_EQ(commands, std::vector<std::string>{"load_profiles"});
  EXPECT_TRUE(app.shell->native_window.calls.empty());
}

TEST(ShellApp, a_replaced_page_ends_what_the_old_one_owned) {
  TestApp app;
  ASSERT_TRUE(app.app->start());
  app.shell->events.page_replaced();
  app.shell->events.page_replaced();
  EXPECT_EQ(app.replaced, 2);
}

TEST(ShellApp, the_page_closing_its_view_closes_the_window_without_asking_it) {
  TestApp app;
  ASSERT_TRUE(app.app->start());
  // Even with a page listening for close requests, page_closed closes the window outright,
  // starting no wait and sending no event script.
  app.call(R"({"cmd": "event.listen", "args": {"event": "window.close_requested"}})");
  app.shell->events.page_closed();
  EXPECT_TRUE(app.shell->native_window.closed);
  EXPECT_TRUE(app.shell->native_window.close_waits.empty());
  // The streamed message is only built when the check fails, and then scripts is not empty, so
  // front is valid.
  EXPECT_TRUE(app.shell->host.scripts.empty()) << app.shell->host.scripts.front();
}

TEST(ShellApp, the_systems_end_request_asks_a_listening_page_first_and_closes_at_once_otherwise) {
  TestApp listening;
  ASSERT_TRUE(listening.app->start());
  listening.call(R"({"cmd": "event.listen", "args": {"event": "window.close_requested"}})");
  // With a listener, the end request sends the close-requested event with a null payload and
  // starts one wait instead of closing.
  listening.shell->events.end_requested();
  EXPECT_FALSE(listening.shell->native_window.closed);
  EXPECT_EQ(listening.shell->native_window.close_waits.size(), 1u);
  ASSERT_EQ(listening.shell->host.scripts.size(), 1u);
  EXPECT_EQ(listening.shell->host.scripts[0], R"(window.__paneloomEvent("window.close_requested",null))");
  // A second request while the page saves starts no second wait.
  listening.shell->events.end_requested();
  EXPECT_EQ(listening.shell->native_window.close_waits.size(), 1u);

  TestApp deaf;
  ASSERT_TRUE(deaf.app->start());
  deaf.shell->events.end_requested();
  EXPECT_TRUE(deaf.shell->native_window.closed);
}

TEST(ShellApp, a_lost_view_is_told_and_its_window_closes) {
  TestApp app;
  ASSERT_TRUE(app.app->start());
  // A failure the shell recovers from is neither reported nor closes the window; view_lost reports
  // the reason and closes it.
  app.shell->events.process_failed("the page's process ended; it is loaded again");
  EXPECT_FALSE(app.shell->native_window.closed) << "a process the shell recovers from closed the window";
  EXPECT_TRUE(app.shell->reports.empty());
  app.shell->events.view_lost("the browser process ended");
  EXPECT_EQ(app.shell->reports,
            std::vector<std::string>{
                "the web view is gone: the browser process ended | the browser process ended | "
                "Paneloom"});
  EXPECT_TRUE(app.shell->native_window.closed);
}

TEST(ShellApp, the_loop_ends_with_the_window_then_the_pages_senders_give_up_and_the_shell_shuts_down) {
  OutputChannelPtr channel;
  TestApp app([&](CommandRequest request) {
    // The channel is kept past the command so the test can send on it from inside the loop and
    // again after it ends.
    channel = request.app->channel(7);
    request.reply.resolve(json(nullptr));
    return true;
  });
  ASSERT_TRUE(app.app->start());
  app.call(R"({"cmd": "spawn_pty", "args": {}})");
  ASSERT_NE(channel, nullptr);
  app.shell->during_loop = [&] {
    EXPECT_TRUE(channel->send("\"while open\""));
    // Destroying the window inside the loop makes the app quit the loop; the log then shows quit
    // before shut down, and sends on the page's channel fail afterwards.
    app.shell->events.window_destroyed();
  };
  app.app->run_until_closed();
  EXPECT_EQ(app.shell->log, (std::vector<std::string>{"open", "show, 1 loaded", "run", "quit", "shut down"}));
  EXPECT_FALSE(channel->send("\"after the end\""));
}

}  // namespace
}  // namespace paneloom::shell

/*
 * Tests the page side of the WebView2 window. It covers the fixed https origin that the app's
 * files are served under, which documents replace the page, and serving the embedded files. It
 * also covers the wrapper that reports whether a script ran to its end, the view's background
 * colour, and WebHostBridge. The bridge hands each call from the page to a handler, together with
 * an AnswerOnce. Answers may come from any thread; they are queued on the host and posted to the
 * page as messages only when the host runs its tasks.
 */
#include "platform/window/webview2_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "fixture_files.h"
#include "support/run_in_node.h"
#include "support/stand_in_web_host.h"

namespace paneloom::platform::window {
namespace {

using nlohmann::json;

TEST(WebView2Page, has_one_fixed_origin) {
  EXPECT_EQ(webview2_page_address("index.html"), "https://paneloom.example/index.html");
  const struct {
    const char* address;
    bool own;
  } cases[] = {
      {"https://paneloom.example/index.html", true},
      {"https://paneloom.example/", true},
      {"https://paneloom.example", true},
      {"https://paneloom.example?x", true},
      {"https://paneloom.example.evil/", false},
      {"https://paneloom.examplex/", false},
      {"http://paneloom.example/", false},
      {"https://other.example/", false},
      {"paneloom://app/index.html", false},
      {"", false},
  };
  // Only the exact host counts: a longer host starting with the same name, or the http scheme, is
  // foreign. A bare origin followed by a query counts.
  for (const auto& c : cases) EXPECT_EQ(is_webview2_page(c.address), c.own) << c.address;
}

TEST(WebView2Page, only_a_document_of_the_origin_replaces_the_page) {
  const struct {
    bool error_page;
    const char* source;
    bool replaces;
  } cases[] = {
      {false, "https://paneloom.example/index.html", true},
      {false, "https://paneloom.example/index.html?reloaded#x", true},
      // A failed page process leaves an error page in its place, at the same address.
      {true, "https://paneloom.example/index.html", false},
      {false, "about:blank", false},
      {false, "https://other.example/index.html", false},
      {false, "", false},
  };
  // An error page is refused even at the origin's own address, because a failed page process
  // leaves one there.
  for (const auto& c : cases)
    EXPECT_EQ(replaces_the_page(c.error_page, c.source), c.replaces) << c.source << " " << c.error_page;
}

TEST(WebView2Page, serves_the_embedded_files_of_the_origin) {
  const auto table = generated::fixture_files().table;
  // The root path serves index.html.
  const shell::WebResponse page = serve_web_request(table, "https://paneloom.example/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(page.body, generated::fixture_text("index.html"));

  // The query and the fragment are no part of the file's path.
  const shell::WebResponse script =
      serve_web_request(table, "https://paneloom.example/assets/index-fixture.js?v=2#top");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(script.body, generated::fixture_text("assets/index-fixture.js"));
  // A path naming a folder serves that folder's index.html.
  EXPECT_EQ(serve_web_request(table, "https://paneloom.example/docs").body,
            generated::fixture_text("docs/index.html"));

  const shell::WebResponse foreign = serve_web_request(table, "https://other.example/index.html");
  EXPECT_EQ(foreign.status, 404);
  EXPECT_EQ(foreign.body, "no such host");
  // With an empty table, even the origin's own path is a 404.
  const shell::WebResponse nothing = serve_web_request({}, "https://paneloom.example/index.html");
  EXPECT_EQ(nothing.status, 404);
  EXPECT_EQ(nothing.reason, "Not Found");
}

#ifndef _WIN32  // the scripts run in node, which is on the build machine, not in the Windows test run
using testing::run_in_node;

TEST(WebView2Page, a_script_reports_whether_it_ran_to_its_end) {
  // An empty result from a trivial script is taken to mean there is no node, so the test is
  // skipped rather than failed.
  if (run_in_node("", "1").empty()) GTEST_SKIP() << "no node to run the scripts in";
  const std::string takes = "window.__paneloomDeliver = () => 7;";
  const std::string throws = "window.__paneloomDeliver = () => { throw new TypeError('no listener'); };";
  const struct {
    std::string page;
    std::string script;
    bool ran;
  } cases[] = {
      {takes, R"(window.__paneloomDeliver({"1":["x"]}))", true},
      {throws, R"(window.__paneloomDeliver({"1":["x"]}))", false},
      {"", R"(window.__paneloomDeliver({"1":["x"]}))", false},  // no bridge in this document
      {takes, "window.__paneloomDeliver({}) // the end", true},
      {takes, "window.__paneloomDeliver({});", true},
      {takes, "window.__paneloomDeliver({", false},  // does not parse
      {takes, "throw 1", false},
  };
  for (const auto& c : cases) {
    // script_reporting_outcome wraps the script so that the result is "true" only when it ran to
    // its end. The wrapper must still work when a script ends in a line comment or a semicolon. A
    // parse error, a throw, or a missing bridge gives something else.
    const std::string result = run_in_node(c.page, script_reporting_outcome(c.script));
    EXPECT_EQ(script_outcome_ran(result), c.ran) << c.script << " gave " << result;
  }
}

#endif

TEST(WebView2Page, only_a_true_result_is_a_script_that_ran) {
  // The comparison is exact: trailing space, a quoted string and other truthy values are all
  // false.
  for (const char* result : {"false", "null", "", "\"true\"", "1", "true ", "{}"})
    EXPECT_FALSE(script_outcome_ran(result)) << result;
  EXPECT_TRUE(script_outcome_ran("true"));
}

TEST(WebView2Page, the_view_shows_the_pages_own_background_before_the_page_draws) {
  // PANELOOM_UI_SOURCE is a macro that the build supplies as the root of the page's source tree.
  std::ifstream tokens(std::filesystem::path(PANELOOM_UI_SOURCE) / "src/styles/tokens.css");
  ASSERT_TRUE(tokens) << "cannot read the page's colours";
  const std::string text{std::istreambuf_iterator<char>(tokens), std::istreambuf_iterator<char>()};
  const std::size_t at = text.find("--chrome-bg-solid:");
  ASSERT_NE(at, std::string::npos);
  char expected[16];
  std::snprintf(expected, sizeof(expected), "#%02x%02x%02x", kWebView2PageBackground.red,
                kWebView2PageBackground.green, kWebView2PageBackground.blue);
  // Takes the first '#' after the variable name and compares seven characters. The constant is
  // formatted as lowercase hex, so the stylesheet must hold the colour as six lowercase digits.
  const std::size_t value = text.find('#', at);
  ASSERT_NE(value, std::string::npos);
  EXPECT_EQ(text.substr(value, 7), expected);
  EXPECT_EQ(kWebView2PageBackground.alpha, 0xff) << "the view is not transparent";
}

struct BridgeFixture : ::testing::Test {
  testing::StandInWebHost host;
  std::vector<std::pair<std::string, std::shared_ptr<shell::AnswerOnce>>> calls;
  // The handler only records each call and its answer object, so each test chooses when, and from
  // which thread, to answer.
  WebHostBridge bridge{host, [this](std::string text, std::shared_ptr<shell::AnswerOnce> answer) {
                         calls.emplace_back(std::move(text), std::move(answer));
                       }};
};

TEST_F(BridgeFixture, installs_the_page_handler_before_the_page_scripts) {
  // Making the bridge registered exactly one start-up script with the host.
  ASSERT_EQ(host.startup_scripts.size(), 1u);
  EXPECT_EQ(host.startup_scripts.front(), bridge_script());
  EXPECT_NE(bridge_script().find("__paneloomPost"), std::string::npos);
  EXPECT_NE(bridge_script().find("chrome.webview"), std::string::npos);
}

TEST_F(BridgeFixture, answers_each_call_by_its_id_from_any_thread) {
  // The call field is a JSON string that itself holds JSON; the handler gets the decoded inner
  // text.
  bridge.receive(R"({"id": 7, "call": "{\"cmd\":\"a\"}"})");
  bridge.receive(R"({"id": 8, "call": "{\"cmd\":\"b\"}"})");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, R"({"cmd":"a"})");
  std::thread([&] { calls[1].second->reject("no such command"); }).join();
  calls[0].second->resolve_json(R"({"x":[1,2]})");
  // Nothing reaches the page until the main loop runs the replies.
  EXPECT_TRUE(host.messages.empty());
  // run_tasks returns how many tasks ran. The replies go out in the order they were answered (8
  // before 7), not in the order of their ids.
  EXPECT_EQ(host.run_tasks(), 2);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(json::parse(host.messages[0]), json({{"id", 8}, {"ok", false}, {"error", "no such command"}}));
  // The resolved value is carried as text, not as parsed JSON.
  EXPECT_EQ(json::parse(host.messages[1]), json({{"id", 7}, {"ok", true}, {"value", R"({"x":[1,2]})"}}));
}

TEST_F(BridgeFixture, a_call_dropped_unanswered_is_rejected) {
  bridge.receive(R"({"id": 1, "call": "{}"})");
  // Clearing drops the last reference to the AnswerOnce, and its end queues a rejection.
  calls.clear();
  host.run_tasks();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(json::parse(host.messages[0]),
            json({{"id", 1}, {"ok", false}, {"error", "the call ended without an answer"}}));
}

TEST_F(BridgeFixture, drops_what_is_not_a_call) {
  // Each of these lacks a non-negative whole-number id or a string call, or is not a JSON object
  // at all.
  for (const char* message :
       {"", "not json", "[]", R"({"id": -1, "call": "{}"})", R"({"id": 1.5, "call": "{}"})",
        R"({"id": "1", "call": "{}"})", R"({"id": 1})", R"({"id": 1, "call": {}})", R"({"call": "{}"})"})
    bridge.receive(message);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(host.run_tasks(), 0);
}

TEST_F(BridgeFixture, an_answer_owed_to_a_replaced_document_is_dropped) {
  bridge.receive(R"({"id": 1, "call": "{}"})");
  // Answers owed to the document before this call are dropped, even though a new document may
  // reuse the same ids.
  bridge.page_replaced();
  calls[0].second->resolve_json("null");
  host.run_tasks();
  EXPECT_TRUE(host.messages.empty());
  // The new document's call with the same id is answered.
  bridge.receive(R"({"id": 1, "call": "{}"})");
  calls[1].second->resolve_json("true");
  host.run_tasks();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(json::parse(host.messages[0])["value"], "true");
}

}  // namespace
}  // namespace paneloom::platform::window

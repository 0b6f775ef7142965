#include "platform/window/gtk_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixture_files.h"
#include "support/run_in_node.h"

namespace paneloom::platform::window {
namespace {

TEST(GtkPage, the_page_is_served_from_one_fixed_origin) {
  EXPECT_EQ(gtk_page_address("index.html"), "paneloom://app/index.html");
}

// Matching is exact. It is case-sensitive for the scheme, requires a slash after the host, and
// refuses longer host names and a user part before "@".
TEST(GtkPage, only_addresses_of_that_origin_are_our_pages) {
  const std::pair<const char*, bool> cases[] = {
      {"paneloom://app/index.html", true},
      {"paneloom://app/", true},
      {"paneloom://app", false},
      {"paneloom://app.example/", false},
      {"paneloom://app@evil/", false},
      {"paneloom://application/", false},
      {"PANELOOM://app/", false},
      {"https://app/", false},
      {"file:///tmp/app/index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [address, own] : cases) EXPECT_EQ(is_gtk_page(address), own) << address;
}

// The empty page is allowed only exactly; adding a fragment to it is refused, while fragments on
// our own pages are accepted.
TEST(GtkPage, the_view_goes_only_to_our_pages_and_the_empty_page) {
  const std::pair<const char*, bool> cases[] = {
      {"paneloom://app/index.html", true},
      {"paneloom://app/docs/index.html#top", true},
      {"about:blank", true},
      {"about:blank#x", false},
      {"about:srcdoc", false},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"paneloom://other/index.html", false},
      {"", false},
  };
  for (const auto& [target, allowed] : cases) EXPECT_EQ(gtk_page_may_navigate(target), allowed) << target;
}

TEST(GtkPage, serves_the_embedded_files_of_the_origin_only) {
  const auto table = generated::fixture_files().table;
  auto page = serve_gtk_request(table, "paneloom://app/index.html", "/index.html");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page.value().content_type, "text/html; charset=utf-8");
  EXPECT_EQ(page.value().bytes, generated::fixture_text("index.html"));
  auto script =
      serve_gtk_request(table, "paneloom://app/assets/index-fixture.js", "/assets/index-fixture.js");
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(script.value().bytes, generated::fixture_text("assets/index-fixture.js"));

  // Another host of our scheme is refused before its path is looked at.
  auto foreign = serve_gtk_request(table, "paneloom://other/index.html", "/index.html");
  // The foreign-host check runs first, so the path is never looked up for another host.
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), "no such host");
  // An empty table gives a distinct message that names the requested path.
  auto missing = serve_gtk_request({}, "paneloom://app/index.html", "/index.html");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no embedded page to serve for /index.html");
}

// An empty optional means the call is accepted. The foreign-page check comes before the text
// check, so a foreign page that sends non-text gets the foreign refusal. A null page address is
// treated as foreign.
TEST(GtkPage, only_our_pages_may_call_and_only_with_text) {
  const std::string foreign = "calls are accepted only from the application's own pages";
  const std::string not_text = "invalid call: expected JSON text";
  const struct {
    const char* page;
    bool is_text;
    std::optional<std::string> refusal;
  } cases[] = {
      {"paneloom://app/index.html", true, std::nullopt},
      {"paneloom://app/index.html", false, not_text},
      {"https://example.com/", true, foreign},
      {"about:blank", true, foreign},
      {nullptr, true, foreign},
      // Where the page is not ours, that is the answer, whatever it sent.
      {"https://example.com/", false, foreign},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gtk_call_refusal(c.page, c.is_text), c.refusal) << (c.page ? c.page : "-") << " " << c.is_text;
}

#ifndef _WIN32  // the scripts run in node, which is on the build machine, not in the Windows test run
TEST(GtkPage, the_posting_script_hands_the_pages_text_to_the_handler_and_its_answer_back) {
  using testing::run_in_node;
  // A trivial expression that yields no output means node is not available, so the test is skipped
  // instead of failing.
  if (run_in_node("", "1").empty()) GTEST_SKIP() << "no node to run the scripts in";
  // WebKit's handler as the host registers it: its answer is what the page's promise resolves to.
  const std::string webkit = "window.webkit = {messageHandlers: {" + std::string(kGtkMessageHandler) +
                             ": {postMessage: (text) => 'answer to ' + text}}};\n";
  const std::string page = webkit + gtk_posting_script();
  EXPECT_EQ(run_in_node(page, R"(window.__paneloomPost('{"cmd":"load_profiles"}'))"),
            R"("answer to {\"cmd\":\"load_profiles\"}")");
  // The page's own scripts cannot put another function in its place.
  EXPECT_EQ(run_in_node(page, "window.__paneloomPost = () => 'mine'; window.__paneloomPost('x')"),
            R"("answer to x")");
}
#endif

// Both conditions are required, and an empty inspector address counts the same as none.
TEST(GtkPage, automation_needs_the_inspector_and_our_opt_in) {
  const struct {
    bool opted_in;
    const char* inspector;
    bool allowed;
  } cases[] = {
      {true, "127.0.0.1:4444", true}, {false, "127.0.0.1:4444", false},
      {true, nullptr, false},         {true, "", false},
      {false, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gtk_automation_requested(c.opted_in, c.inspector), c.allowed)
        << c.opted_in << " " << (c.inspector ? c.inspector : "-");
}

}  // namespace
}  // namespace paneloom::platform::window

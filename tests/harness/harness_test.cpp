// The dispatch harness as its users drive it, on every system: a process fed request lines, read
// answer lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness_process.h"
#include "settings_folder.h"

namespace {

using nlohmann::json;
using paneloom::testing::err;
using paneloom::testing::HarnessProcess;
using paneloom::testing::ok;
using paneloom::testing::SettingsFolder;

// Every line that is not blank gets exactly one answer line, in the order sent, and the harness
// exits 0 once input is closed and every request has been answered.
TEST(DispatchHarness, answers_each_request_and_exits_0_at_end_of_input) {
  HarnessProcess harness;
  // Killing a pane that was never spawned still answers ok with null, not an error.
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "nobody"}}}});
  // Command names are matched with case: a name the dispatcher does not know gets the harness's
  // own "Command NAME not found" line.
  harness.send({{"cmd", "Kill_pty"}, {"args", {{"paneId", "nobody"}}}});
  // An empty args object reaches the command, and the missing key is reported with the key and the
  // command named.
  harness.send({{"cmd", "write_pty"}, {"args", json::object()}});
  // A number written as 80.0 is refused as floating point for a u16 size, although its value is
  // whole.
  harness.send_text(R"({"cmd": "resize_pty", "args": {"paneId": "p", "cols": 80.0, "rows": 24}})");
  // A "raw" string becomes a bytes payload, which kill_pty refuses because it reads a keyed value.
  harness.send({{"cmd", "kill_pty"}, {"raw", "{\"paneId\": \"p\"}"}});
  // Text that is not JSON fails in the harness's own parsing, before any dispatch.
  harness.send_text("not a request");
  // A blank line is skipped by the read loop and gets no answer, so these eight sends give seven
  // lines.
  harness.send_text("");
  harness.send({{"cmd", "open_external"}, {"args", {{"url", "file:///etc/passwd"}}}});
  harness.close_input();

  const auto lines = harness.all();
  // 8 lines sent minus the 1 blank one gives 7 answers.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], ok(nullptr));
  EXPECT_EQ(lines[1], err("Command Kill_pty not found"));
  EXPECT_EQ(
      lines[2],
      err("invalid args `paneId` for command `write_pty`: command write_pty missing required key paneId"));
  EXPECT_EQ(
      lines[3],
      err("invalid args `cols` for command `resize_pty`: invalid type: floating point `80.0`, expected u16"));
  EXPECT_EQ(lines[4],
            err("invalid args `paneId` for command `kill_pty`: command kill_pty expected a value for key "
                "paneId but the IPC call used a bytes payload"));
  // Only the "harness: " prefix of the parse error is fixed by this test, not the rest of its
  // text.
  ASSERT_TRUE(lines[5].contains("err"));
  EXPECT_TRUE(lines[5]["err"].get<std::string>().starts_with("harness: ")) << lines[5];
  // open_external refuses a file URL, because only http and https URLs are allowed.
  EXPECT_EQ(lines[6], err("only http(s) urls are allowed"));
  EXPECT_EQ(harness.wait_exit(), 0);
}

// A minus sign makes a number negative even before a zero: a size of -0 is no size.
TEST(DispatchHarness, a_size_of_minus_zero_is_refused_as_negative_sizes_are) {
  HarnessProcess harness;
  // "-0" is reported as the floating point -0.0, so it fails the u16 check just as -1 would.
  harness.send_text(R"({"cmd": "resize_pty", "args": {"paneId": "p", "cols": -0, "rows": 24}})");
  harness.send_text(R"({"cmd": "resize_pty", "args": {"paneId": "p", "cols": 80, "rows": -0}})");
  // For a size nested in spawn_pty's opts, the error names `opts`, the top-level key, rather than
  // `rows`.
  harness.send_text(R"({"cmd": "spawn_pty", "args": {"paneId": "p", "opts": {"shell": "x", "rows": -0}}})");
  // A plain 0 passes the argument checks and reaches the pane lookup, so the answer is "pane not
  // found" instead of a type error.
  harness.send_text(R"({"cmd": "resize_pty", "args": {"paneId": "p", "cols": 0, "rows": 0}})");
  harness.close_input();
  const auto lines = harness.all();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            err("invalid args `cols` for command `resize_pty`: invalid type: floating point `-0.0`, "
                "expected u16"));
  EXPECT_EQ(lines[1],
            err("invalid args `rows` for command `resize_pty`: invalid type: floating point `-0.0`, "
                "expected u16"));
  EXPECT_EQ(lines[2], err("invalid args `opts` for command `spawn_pty`: invalid type: floating point `-0.0`, "
                          "expected u16"));
  EXPECT_EQ(lines[3], err("pane not found"));
  EXPECT_EQ(harness.wait_exit(), 0);
}

// At the limit the request is handled; one level more, or 90,000, is refused as the window refuses
// it, and the harness goes on with the next line.
TEST(DispatchHarness, requests_nested_too_deeply_are_refused_and_ones_at_the_limit_answered) {
  // Builds args whose "deep" value is depth-1 nested arrays inside the args object; for example,
  // request(3) gives "deep": [[]].
  const auto request = [](int depth) {
    return R"({"cmd": "kill_pty", "args": {"paneId": "p", "deep": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}}";
  };
  HarnessProcess harness;
  // 512 levels, at the limit, is answered as any kill_pty of an unknown pane is.
  harness.send_text(request(512));
  harness.send_text(request(513));
  // 90000 levels is refused like 513, without the harness failing on it.
  harness.send_text(request(90000));
  // A plain request after the refusals shows that the harness went on reading lines.
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
  harness.close_input();
  const auto lines = harness.all();
  EXPECT_EQ(lines, (std::vector<json>{ok(nullptr), err("arguments nested too deeply"),
                                      err("arguments nested too deeply"), ok(nullptr)}));
  EXPECT_EQ(harness.wait_exit(), 0);
}

TEST(DispatchHarness, settings_files_round_trip_with_text_and_null_answers) {
  SettingsFolder folder;
  {
    // overrides() points XDG_CONFIG_HOME at a fresh, empty folder, so neither settings file exists
    // when the harness starts.
    HarnessProcess harness(folder.overrides());
    // The non-ASCII text checks that saved contents come back unchanged.
    const std::string profiles = "{\n  \"schemaVersion\": 1,\n  \"name\": \"\u00e9t\u00e9\"\n}";
    // Loading before any save answers null, because there is no file yet.
    harness.send({{"cmd", "load_profiles"}});
    harness.send({{"cmd", "save_profiles"}, {"args", {{"contents", profiles}}}});
    // load_profiles ignores args, so the "contents" key here changes nothing.
    harness.send({{"cmd", "load_profiles"}, {"args", {{"contents", "ignored"}}}});
    harness.send({{"cmd", "load_workspace"}});
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", ""}}}});
    // After an empty save, load answers "" rather than null: an empty file is told apart from a
    // missing one.
    harness.send({{"cmd", "load_workspace"}});
    harness.close_input();
    const auto lines = harness.all();
    EXPECT_EQ(lines,
              (std::vector<json>{ok(nullptr), ok(nullptr), ok(profiles), ok(nullptr), ok(nullptr), ok("")}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
}

TEST(DispatchHarness, a_settings_file_is_backed_up_by_kind_before_it_is_saved_over) {
  SettingsFolder folder;
  {
    HarnessProcess harness(folder.overrides());
    // Backing up a file that does not exist yet answers null.
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "workspace"}}}});
    // save_workspace stores the contents as given, even when they are not valid JSON.
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", "{ broken,"}}}});
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "workspace"}}}});
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", "{}"}}}});
    // The file kind must be exactly profiles or workspace, so a path-like name is refused.
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "../workspace"}}}});
    harness.close_input();
    const auto lines = harness.all();
    EXPECT_EQ(lines, (std::vector<json>{ok(nullptr), ok(nullptr), ok("workspace.json.bak"), ok(nullptr),
                                        json{{"err",
                                              "unknown settings file `../workspace`, expected "
                                              "`profiles` or `workspace`"}}}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  // Read after the harness has exited: the backup holds what was saved before the second save, "{
  // broken,", not "{}".
  std::ifstream kept(folder.path() / "workspace.json.bak", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ broken,");
}

// Bytes that are not UTF-8, in a name, a key or the whole line, are refused line by line; the
// next request is still answered.
TEST(DispatchHarness, lines_of_ill_formed_bytes_are_refused_and_the_harness_goes_on) {
  HarnessProcess harness;
  // The pane id ends in a byte that cannot occur in UTF-8.
  harness.send_text("{\"cmd\": \"kill_pty\", \"args\": {\"paneId\": \"a\xFF\"}}");
  // The command name ends in a UTF-8 lead byte with no continuation byte after it.
  harness.send_text("{\"cmd\": \"kill\xC3\"}");
  harness.send_text("\xFE\xFF\x80");
  // The explicit length of 20 keeps the NUL byte: 18 characters, then NUL, then the closing brace.
  // Without it the string would stop at the NUL.
  harness.send_text(std::string("{\"cmd\": \"kill_pty\"\0}", 20));
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
  harness.close_input();
  const auto lines = harness.all();
  ASSERT_EQ(lines.size(), 5u);
  // Each of the four bad lines is refused by the harness itself, with the "harness: " prefix.
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(lines[i].contains("err")) << lines[i];
    EXPECT_TRUE(lines[i]["err"].get<std::string>().starts_with("harness: ")) << lines[i];
  }
  EXPECT_EQ(lines[4], ok(nullptr));
  EXPECT_EQ(harness.wait_exit(), 0);
}

}  // namespace

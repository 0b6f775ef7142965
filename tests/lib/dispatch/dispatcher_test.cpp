/*
 * Drives dispatch_command through the dispatch helper with JSON or raw payloads and checks whether
 * a name is handled and what it answers. Most tests use the Dispatcher fixture, whose handle has a
 * PtyManager managed in its state so the pty commands reach their bodies. shown turns each Outcome
 * into one string that the tables can compare. The tables fix the decoding texts for a missing
 * key, a wrong type, a u16 out of range and a bad channel reference, and which argument is checked
 * first. Other tests cover raw payloads, extra and duplicate keys, body errors, and a body that
 * throws bad_alloc.
 */
#include "lib/dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch_call.h"
#include "lib/commands/shells.h"
#include "pty/pty_manager.h"
#include "pty/spawn_opts.h"
#include "support/test_app_handle.h"

namespace paneloom::lib::dispatch {
namespace {

using nlohmann::json;
using testing::dispatch;
using testing::Outcome;

// "ok <result JSON>" or "err <error text>", so a table can state either.
std::string shown(const Outcome& outcome) {
  // An unhandled name and a handled call whose answer never came are told apart, since both leave
  // answer empty.
  if (!outcome.handled) return "<not handled>";
  if (!outcome.answer) return "<no answer>";
  // An ok answer keeps its raw result JSON, such as "ok null". An error answer's JSON is a string,
  // so it is parsed back to plain text and the tables can write it without quotes.
  if (outcome.answer->ok) return "ok " + outcome.answer->json;
  return "err " + json::parse(outcome.answer->json).get<std::string>();
}

class Dispatcher : public ::testing::Test {
 protected:
  // The pty commands look up a PtyManager in the handle's state; without one they answer the
  // missing-state text, as DispatcherWithoutManager shows.
  Dispatcher() { app->state().manage(std::make_shared<pty::PtyManager>()); }

  // Arguments are written as JSON text and parsed here before dispatch, so a table row must hold
  // valid JSON.
  Outcome call(std::string name, const std::string& args_json) {
    return dispatch(app, std::move(name), json::parse(args_json));
  }

  // Each test gets a fresh handle, so recording channels and managed state do not carry over
  // between tests.
  std::shared_ptr<paneloom::testing::TestAppHandle> app =
      std::make_shared<paneloom::testing::TestAppHandle>();
};

// Each parameter differs from a real command by case, a space, a dash, one character or a newline,
// or is not a command at all.
class UnknownName : public Dispatcher, public ::testing::WithParamInterface<const char*> {};

// An unknown name is neither handled nor answered, so its Reply is never called.
TEST_P(UnknownName, is_not_handled_and_not_answered) {
  const Outcome outcome = call(GetParam(), R"({"paneId": "p"})");
  EXPECT_FALSE(outcome.handled);
  EXPECT_FALSE(outcome.answer.has_value());
}

INSTANTIATE_TEST_SUITE_P(NearMisses, UnknownName,
                         ::testing::Values("Kill_pty", "KILL_PTY", "kill_pty ", " kill_pty", "kill-pty",
                                           "kill_pt", "kill_ptyy", "", "spawn_ptx", "write_pty\n",
                                           "Resize_pty", "detect_shell", "detect_shellS", "load_profile",
                                           "load_Workspace", "save_workspaces", "open_externa1",
                                           "dispatch_command", "backup_settings", "backup_settings_filE"));

class KnownName : public Dispatcher, public ::testing::WithParamInterface<std::string_view> {};

// Each command gets an empty object, null and an array. Whatever it answers, the call counts as
// handled and an answer arrives within the helper's wait.
TEST_P(KnownName, is_handled_and_answered_whatever_the_arguments) {
  for (const char* args : {"{}", "null", "[1]"}) {
    const Outcome outcome = call(std::string(GetParam()), args);
    EXPECT_TRUE(outcome.handled) << args;
    EXPECT_TRUE(outcome.answer.has_value()) << args;
  }
}

// Every command's body refuses these arguments before it can change anything.
INSTANTIATE_TEST_SUITE_P(Rows, KnownName, ::testing::ValuesIn(lib::dispatch::command_names()));

// The table holds exactly 11 names with none repeated, so adding or removing a command means
// changing this count.
TEST(CommandTable, holds_each_name_once) {
  const std::vector<std::string_view> names = lib::dispatch::command_names();
  const std::set<std::string_view> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());
  EXPECT_EQ(names.size(), 11u);
}

// One refused call: the command, its arguments as JSON text, and the error text expected after
// "err ".
struct Refusal {
  const char* command;
  const char* args;
  const char* text;
};

// Names a failing row by its command and arguments.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.command << " " << refusal.args; }

class RefusedArguments : public Dispatcher, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedArguments, answer_with_the_decoding_text) {
  EXPECT_EQ(shown(call(GetParam().command, GetParam().args)), std::string("err ") + GetParam().text)
      << GetParam().command << " " << GetParam().args;
}

// A missing key is reported for payloads that are not objects too (null, an array, a string).
// Lookup is exact, so PaneId, paneid and "paneId " do not count as paneId.
INSTANTIATE_TEST_SUITE_P(
    Lookup, RefusedArguments,
    ::testing::Values(
        Refusal{
            "write_pty", "{}",
            "invalid args `paneId` for command `write_pty`: command write_pty missing required key paneId"},
        Refusal{"write_pty", R"({"paneId": "p"})",
                "invalid args `data` for command `write_pty`: command write_pty missing required key data"},
        Refusal{"kill_pty", "null",
                "invalid args `paneId` for command `kill_pty`: command kill_pty missing required key paneId"},
        Refusal{"kill_pty", R"(["p"])",
                "invalid args `paneId` for command `kill_pty`: command kill_pty missing required key paneId"},
        Refusal{"kill_pty", R"("paneId")",
                "invalid args `paneId` for command `kill_pty`: command kill_pty missing required key paneId"},
        Refusal{"kill_pty", R"({"PaneId": "p", "paneid": "p", "paneId ": "p"})",
                "invalid args `paneId` for command `kill_pty`: command kill_pty missing required key paneId"},
        Refusal{
            "save_profiles", "{}",
            "invalid args `contents` for command `save_profiles`: command save_profiles missing required key "
            "contents"},
        Refusal{"open_external", R"({"URL": "https://a.example"})",
                "invalid args `url` for command `open_external`: command open_external missing required key "
                "url"},
        Refusal{
            "backup_settings_file", R"({"path": "profiles"})",
            "invalid args `file` for command `backup_settings_file`: command backup_settings_file missing "
            "required key file"}));

// Each JSON kind has its own wording: integers, booleans and floats with their value in backticks,
// and null, sequence and map by kind only.
INSTANTIATE_TEST_SUITE_P(
    Text, RefusedArguments,
    ::testing::Values(
        Refusal{"kill_pty", R"({"paneId": 5})",
                "invalid args `paneId` for command `kill_pty`: invalid type: integer `5`, expected a string"},
        Refusal{"kill_pty", R"({"paneId": null})",
                "invalid args `paneId` for command `kill_pty`: invalid type: null, expected a string"},
        Refusal{"kill_pty", R"({"paneId": ["p"]})",
                "invalid args `paneId` for command `kill_pty`: invalid type: sequence, expected a string"},
        Refusal{
            "write_pty", R"({"paneId": "p", "data": false})",
            "invalid args `data` for command `write_pty`: invalid type: boolean `false`, expected a string"},
        Refusal{"open_external", R"({"url": {"href": "https://a.example"}})",
                "invalid args `url` for command `open_external`: invalid type: map, expected a string"},
        Refusal{
            "backup_settings_file", R"({"file": 1})",
            "invalid args `file` for command `backup_settings_file`: invalid type: integer `1`, expected a "
            "string"},
        Refusal{"save_workspace", R"({"contents": 1.5})",
                "invalid args `contents` for command `save_workspace`: invalid type: floating point `1.5`, "
                "expected "
                "a string"}));

// u16 takes only JSON integers from 0 to 65535. Integers outside that range, -1 and the uint64
// maximum included, are invalid values. Any floating point, even a whole one, is an invalid type,
// and 8e1 is shown as 80.0 because it parses as a float.
INSTANTIATE_TEST_SUITE_P(
    U16, RefusedArguments,
    ::testing::Values(
        Refusal{"resize_pty", R"({"paneId": "p", "cols": 65536, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid value: integer `65536`, expected u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": -1, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid value: integer `-1`, expected u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": 80.5, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: floating point `80.5`, expected "
                "u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": 80.0, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: floating point `80.0`, expected "
                "u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": 8e1, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: floating point `80.0`, expected "
                "u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": null, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: null, expected u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": "80", "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: string \"80\", expected u16"},
        Refusal{"resize_pty", R"({"paneId": "p", "cols": true, "rows": 24})",
                "invalid args `cols` for command `resize_pty`: invalid type: boolean `true`, expected u16"},
        Refusal{
            "resize_pty", R"({"paneId": "p", "cols": 80, "rows": 18446744073709551615})",
            "invalid args `rows` for command `resize_pty`: invalid value: integer `18446744073709551615`, "
            "expected u16"},
        Refusal{
            "resize_pty", R"({"paneId": "p", "cols": 80})",
            "invalid args `rows` for command `resize_pty`: command resize_pty missing required key rows"}));

// The first argument in the row's order that fails is the answer; later ones are not looked at.
INSTANTIATE_TEST_SUITE_P(
    Order, RefusedArguments,
    ::testing::Values(
        Refusal{
            "resize_pty", R"({"rows": -1, "cols": -2, "paneId": 3})",
            "invalid args `paneId` for command `resize_pty`: invalid type: integer `3`, expected a string"},
        Refusal{"resize_pty", R"({"rows": -1, "cols": -2, "paneId": "p"})",
                "invalid args `cols` for command `resize_pty`: invalid value: integer `-2`, expected u16"},
        Refusal{
            "spawn_pty", R"({"onOutput": 1, "opts": 2})",
            "invalid args `paneId` for command `spawn_pty`: command spawn_pty missing required key paneId"},
        Refusal{
            "spawn_pty", R"({"paneId": 5, "opts": "not options", "onOutput": "nor a channel"})",
            "invalid args `paneId` for command `spawn_pty`: invalid type: integer `5`, expected a string"},
        Refusal{"spawn_pty", R"({"paneId": "p", "onOutput": "nor a channel"})",
                "invalid args `opts` for command `spawn_pty`: command spawn_pty missing required key opts"},
        Refusal{"write_pty", R"({"data": 1, "paneId": null})",
                "invalid args `paneId` for command `write_pty`: invalid type: null, expected a string"}));

// onOutput must first be a string; only then is its text parsed as a channel reference. A refused
// reference gets its own text, without the invalid args prefix, and 18446744073709551616 overflows
// a uint64 and is refused like a malformed one.
INSTANTIATE_TEST_SUITE_P(
    Channel, RefusedArguments,
    ::testing::Values(
        Refusal{"spawn_pty", R"({"paneId": "p", "opts": {"shell": "/bin/sh"}})",
                "invalid args `onOutput` for command `spawn_pty`: command spawn_pty missing required key "
                "onOutput"},
        Refusal{
            "spawn_pty", R"({"paneId": "p", "opts": {"shell": "/bin/sh"}, "onOutput": 5})",
            "invalid args `onOutput` for command `spawn_pty`: invalid type: integer `5`, expected a string"},
        Refusal{"spawn_pty", R"({"paneId": "p", "opts": {"shell": "/bin/sh"}, "onOutput": {"id": 5}})",
                "invalid args `onOutput` for command `spawn_pty`: invalid type: map, expected a string"},
        Refusal{"spawn_pty", R"({"paneId": "p", "opts": {"shell": "/bin/sh"}, "onOutput": "5"})",
                "invalid channel value `5`, expected a string in the `__PANELOOM_CHANNEL__:ID` format"},
        Refusal{"spawn_pty",
                R"({"paneId": "p", "opts": {"shell": "/bin/sh"}, "onOutput": "__PANELOOM_CHANNEL__:"})",
                "invalid channel value `__PANELOOM_CHANNEL__:`, expected a string in the "
                "`__PANELOOM_CHANNEL__:ID` "
                "format"},
        Refusal{"spawn_pty",
                R"({"paneId": "p", "opts": {"shell": "/bin/sh"}, "onOutput": "__PANELOOM_CHANNEL__:-3"})",
                "invalid channel value `__PANELOOM_CHANNEL__:-3`, expected a string in the "
                "`__PANELOOM_CHANNEL__:ID` "
                "format"},
        Refusal{"spawn_pty",
                R"({"paneId": "p", "opts": {"shell": "/bin/sh"},
                    "onOutput": "__PANELOOM_CHANNEL__:18446744073709551616"})",
                "invalid channel value `__PANELOOM_CHANNEL__:18446744073709551616`, expected a string in the "
                "`__PANELOOM_CHANNEL__:ID` format"}));

// The opts error is the spawn options reader's own message inside the usual prefix. onOutput is
// also bad here, but opts is checked first and is the one reported.
TEST_F(Dispatcher, undecodable_opts_are_wrapped_with_the_readers_own_text) {
  const json opts = json::parse(R"({"shell": 7})");
  const auto read = pty::decode_spawn_opts_arg(opts);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(shown(call("spawn_pty", R"({"paneId": "p", "opts": {"shell": 7}, "onOutput": 5})")),
            "err invalid args `opts` for command `spawn_pty`: " + read.error());
}

// Stands for any body that runs out of memory: the settings commands ask the handle for its name.
class ExhaustedAppHandle final : public paneloom::testing::TestAppHandle {
 public:
  // Throwing from identifier() makes any body that asks for it fail inside the dispatcher, which
  // answers "out of memory".
  const std::string& identifier() const override { throw std::bad_alloc(); }
};

// load_workspace and backup_settings_file both reach identifier() and get the out of memory text.
// A later call on another handle still runs normally and reaches the body's unknown-file check.
TEST(DispatcherBoundary, a_body_that_runs_out_of_memory_fails_its_call_and_the_next_call_runs) {
  auto exhausted = std::make_shared<ExhaustedAppHandle>();
  for (const char* command : {"load_workspace", "backup_settings_file"})
    EXPECT_EQ(shown(dispatch(exhausted, command, json{{"file", "workspace"}})), "err out of memory")
        << command;
  EXPECT_EQ(shown(dispatch(std::make_shared<paneloom::testing::TestAppHandle>(), "backup_settings_file",
                           json{{"file", "nothing"}})),
            "err unknown settings file `nothing`, expected `profiles` or `workspace`");
}

// A RawBody payload has no keys, even when its bytes read as {}, so commands that need an argument
// answer the bytes-payload text.
TEST_F(Dispatcher, a_bytes_payload_has_no_keys) {
  const shell::RawBody body{'{', '}'};
  const struct {
    const char* command;
    const char* answer;
  } cases[] = {
      {"kill_pty",
       "err invalid args `paneId` for command `kill_pty`: command kill_pty expected a value for key paneId "
       "but the "
       "IPC call used a bytes payload"},
      {"save_workspace",
       "err invalid args `contents` for command `save_workspace`: command save_workspace expected a value "
       "for key "
       "contents but the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(dispatch(app, c.command, body)), c.answer);
  // Commands without JSON arguments run as usual.
  const auto shells = commands::shells_to_json(commands::detect_shells()).dump();
  EXPECT_EQ(shown(dispatch(app, "detect_shells", body)), "ok " + shells);
  EXPECT_EQ(shown(dispatch(app, "load_profiles", body)), shown(call("load_profiles", "{}")));
}

// Keys a command does not read are ignored, manager and app included; resize_pty still reaches its
// body and answers pane not found.
TEST_F(Dispatcher, extra_keys_and_keys_named_manager_or_app_are_ignored) {
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": "p", "manager": 1, "app": null, "zzz": [true]})")),
            "ok null");
  EXPECT_EQ(
      shown(call("resize_pty", R"({"manager": {}, "paneId": "nobody", "cols": 80, "rows": 24, "app": "x"})")),
      "err pane not found");
}

TEST_F(Dispatcher, u16_bounds_are_accepted_and_reach_the_body) {
  // "pane not found" comes from the body, so decoding let the value through.
  for (const char* args : {R"({"paneId": "nobody", "cols": 0, "rows": 0})",
                           R"({"paneId": "nobody", "cols": 65535, "rows": 65535})"})
    EXPECT_EQ(shown(call("resize_pty", args)), "err pane not found") << args;
}

// With a repeated key, the value written last in the text is the one decoded, whether it is the
// valid or the invalid one.
TEST_F(Dispatcher, last_duplicate_key_wins) {
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": 5, "paneId": "p"})")), "ok null");
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": "p", "paneId": 5})")),
            "err invalid args `paneId` for command `kill_pty`: invalid type: integer `5`, expected a string");
}

// The answer is computed directly first, so it matches on any machine; every payload kind, arrays
// and strings included, gives the same list.
TEST_F(Dispatcher, detect_shells_ignores_its_arguments) {
  const auto shells = commands::shells_to_json(commands::detect_shells()).dump();
  ASSERT_TRUE(json::parse(shells).is_array());
  for (const char* args : {"{}", R"({"id": "pwsh"})", "null", "[1, 2]", R"("x")"})
    EXPECT_EQ(shown(call("detect_shells", args)), "ok " + shells) << args;
}

// Killing a pane that has no session is not an error, even for an empty id.
TEST_F(Dispatcher, kill_of_a_pane_without_session_answers_null) {
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": "nobody"})")), "ok null");
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": ""})")), "ok null");
}

// write_pty answers through its Reply after dispatch returns, and the helper waits up to 20
// seconds for it; the body's pane not found still arrives unchanged.
TEST_F(Dispatcher, write_answers_the_bodys_result_even_when_it_comes_later) {
  EXPECT_EQ(shown(call("write_pty", R"({"paneId": "nobody", "data": "ls\r"})")), "err pane not found");
}

// The body compares the scheme by case, so HTTPS in capitals is refused with the same text as ftp.
TEST_F(Dispatcher, body_errors_are_answered_unchanged) {
  EXPECT_EQ(shown(call("open_external", R"({"url": "ftp://files.example"})")),
            "err only http(s) urls are allowed");
  EXPECT_EQ(shown(call("open_external", R"({"url": "HTTPS://a.example"})")),
            "err only http(s) urls are allowed");
}

// The session sends its messages on channel 42, taken from the reference. The shell exits at once
// with code 3, so an exit message should arrive there while channel 0 stays empty.
TEST_F(Dispatcher, the_channel_of_the_reference_goes_to_the_session) {
  const Outcome spawned =
      call("spawn_pty", R"({"paneId": "p1", "opts": {"shell": "/bin/sh", "args": ["-c", "exit 3"]},
                                               "onOutput": "__PANELOOM_CHANNEL__:42"})");
  ASSERT_EQ(shown(spawned), "ok null");
  const auto channel = app->recording_channel(42);
  // wait_until checks the recorded messages until one has type exit.
  const bool exited = channel->wait_until([](const std::vector<std::string>& messages) {
    for (const auto& message : messages)
      if (json::parse(message).value("type", "") == "exit") return true;
    return false;
  });
  EXPECT_TRUE(exited);
  EXPECT_TRUE(app->recording_channel(0)->messages().empty());
  // The pane is killed at the end so its session does not outlive the test.
  EXPECT_EQ(shown(call("kill_pty", R"({"paneId": "p1"})")), "ok null");
}

// Decoding passes here, so the failure to start /nonexistent/shell is the body's own error and not
// one of the invalid args texts.
TEST_F(Dispatcher, spawn_errors_are_answered_after_decoding) {
  const Outcome outcome = call("spawn_pty", R"({"paneId": "p2", "opts": {"shell": "/nonexistent/shell"},
                                               "onOutput": "__PANELOOM_CHANNEL__:7"})");
  ASSERT_TRUE(outcome.answer.has_value());
  EXPECT_FALSE(outcome.answer->ok);
  EXPECT_FALSE(shown(outcome).starts_with("err invalid")) << shown(outcome);
}

// Without a PtyManager in the state, each pty command answers the missing-state text even for an
// empty object, before any key is checked.
TEST(DispatcherWithoutManager, pty_commands_answer_the_missing_state_text_first) {
  auto app = std::make_shared<paneloom::testing::TestAppHandle>();
  for (const char* command : {"kill_pty", "spawn_pty", "write_pty", "resize_pty"})
    EXPECT_EQ(shown(dispatch(app, command, json::object())),
              std::string("err state not managed for field `manager` on command `") + command +
                  "`. You must call `.manage()` before using this command");
  // Commands that do not need it are unaffected.
  EXPECT_EQ(
      shown(dispatch(app, "open_external", json::parse(R"({"url": 1})"))),
      "err invalid args `url` for command `open_external`: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace paneloom::lib::dispatch

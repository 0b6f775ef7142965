/*
 * Drives RequestRouter with a FakeOperations, a ChannelHub and a handler for host commands. Each
 * call text is parsed by parse_page_call and routed together with a fresh AnswerOnce. Dotted names
 * are checked against the PermissionAuthority and run through perform, or through perform_later
 * when that accepts them; channel.ack and channel.close act on the hub. Other names go to the
 * handler, and when it declines the page gets "Command <name> not found". Answers are collected as
 * the page would receive them, so each test checks their count, ok flags and JSON text.
 */
#include "shell/request_router.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "shell/call_text.h"
#include "support/test_app_handle.h"

namespace paneloom::shell {
namespace {

using nlohmann::json;

class FakeOperations : public ShellOperations {
 public:
  Result<json> perform(std::string_view operation, const json& args) override {
    performed.emplace_back(operation, args);
    if (operation == "window.start_dragging")
      return Err{"window.start_dragging needs the primary button held down"};
    if (operation == "window.is_maximized") return json(true);
    return json(nullptr);
  }
  bool perform_later(std::string_view operation, const json&,
                     std::function<void(Result<json>)> done) override {
    if (operation != "clipboard.read_text") return false;
    pending.push_back(std::move(done));
    return true;
  }
  std::vector<std::pair<std::string, json>> performed;
  std::vector<std::function<void(Result<json>)>> pending;
};

// Answers as the page receives them; thread-safe because host commands may answer from anywhere.
struct Answers {
  // Guards received, because a reply may be answered from a worker thread.
  std::mutex mutex;
  std::vector<Answer> received;

  // Each call gets its own AnswerOnce, which appends to received under the lock.
  std::shared_ptr<AnswerOnce> next() {
    return std::make_shared<AnswerOnce>([this](Answer answer) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(answer));
    });
  }
  // Returns a copy taken under the lock, so callers can read it without holding the mutex.
  std::vector<Answer> all() {
    std::lock_guard lock(mutex);
    return received;
  }
};

PermissionAuthority main_window_grant() {
  // Adds close, start_dragging and clipboard.read_text to the default set on window main; value()
  // assumes the declaration resolves.
  return PermissionAuthority::resolve(
             {{{"main"}, {"default", "window.close", "window.start_dragging", "clipboard.read_text"}}})
      .value();
}

struct Router {
  // Members are built in declaration order, so permissions, hub, operations and app all exist
  // before router is handed them. The hub's callback does nothing.
  explicit Router(CommandHandler handler)
      : permissions(main_window_grant()),
        hub([] {}),
        app(std::make_shared<testing::TestAppHandle>()),
        router(permissions, "main", hub, operations, std::move(handler), app) {}

  void call(const std::string& text) {
    auto parsed = parse_page_call(text);
    // ASSERT in this void helper returns only from call(), not from the test that called it.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    router.route(parsed.value(), answers.next());
  }

  PermissionAuthority permissions;
  ChannelHub hub;
  FakeOperations operations;
  std::shared_ptr<testing::TestAppHandle> app;
  RequestRouter router;
  Answers answers;
};

// Returning false declines every command, which turns host commands into "not found".
bool handles_nothing(CommandRequest) { return false; }

TEST(RequestRouter, hands_host_commands_to_the_handler_with_their_arguments_and_app) {
  std::vector<CommandRequest> seen;
  Router r([&](CommandRequest request) {
    request.reply.resolve(json::array({"ok"}));
    seen.push_back(std::move(request));
    return true;
  });
  // The argument keys arrive in the order b, a; the comparison below is by value, so key order
  // does not matter.
  r.call(R"({"cmd":"detect_shells","args":{"b":1,"a":[true]}})");

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "detect_shells");
  EXPECT_EQ(std::get<json>(seen[0].payload), json::parse(R"({"a":[true],"b":1})"));
  // The request carries the same app handle the router was built with.
  EXPECT_EQ(seen[0].app, r.app);
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].json, R"(["ok"])");
}

TEST(RequestRouter, a_name_the_handler_does_not_take_is_not_found) {
  Router r(handles_nothing);
  // The name is passed on and echoed with its letter case unchanged; "Kill_pty" is not dotted, so
  // it goes to the handler.
  r.call(R"({"cmd":"Kill_pty","args":{}})");
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].json, R"("Command Kill_pty not found")");
}

TEST(RequestRouter, a_command_answered_later_on_another_thread_is_answered_once) {
  std::vector<std::thread> workers;
  Router r([&](CommandRequest request) {
    // The reply is moved into the worker, which rejects and then resolves; only the first answer
    // reaches the page.
    workers.emplace_back([reply = std::move(request.reply)]() mutable {
      reply.reject("pane not found");
      reply.resolve(json(nullptr));
    });
    return true;
  });
  r.call(R"({"cmd":"write_pty","args":{"paneId":"p","data":"x"}})");
  // Joins before reading, so every answer the workers gave has been recorded.
  for (auto& worker : workers) worker.join();
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].json, R"("pane not found")");
}

TEST(RequestRouter, a_command_dropped_without_an_answer_still_answers_the_page) {
  // The handler accepts the request but drops it unanswered, and the page still receives exactly
  // one rejection.
  Router r([](CommandRequest) { return true; });
  r.call(R"({"cmd":"spawn_pty","args":{}})");
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].json, R"("the call ended without an answer")");
}

TEST(RequestRouter, granted_window_operations_run_and_answer_their_result) {
  Router r(handles_nothing);
  r.call(R"({"cmd":"window.is_maximized","args":{}})");
  r.call(R"({"cmd":"event.listen","args":{"event":"window.resized"}})");
  r.call(R"({"cmd":"window.start_dragging","args":{}})");

  ASSERT_EQ(r.operations.performed.size(), 3u);
  EXPECT_EQ(r.operations.performed[1].first, "event.listen");
  EXPECT_EQ(r.operations.performed[1].second, json::parse(R"({"event":"window.resized"})"));
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].json, "true");
  EXPECT_EQ(answers[1].json, "null");
  // The failure text is the one the fake returns from perform.
  EXPECT_FALSE(answers[2].ok);
  EXPECT_EQ(answers[2].json, R"("window.start_dragging needs the primary button held down")");
}

TEST(RequestRouter, an_operation_that_answers_later_is_answered_when_it_is_done) {
  Router r(handles_nothing);
  r.call(R"({"cmd":"clipboard.read_text","args":{}})");
  r.call(R"({"cmd":"clipboard.read_text","args":{}})");
  EXPECT_TRUE(r.operations.performed.empty()) << "not performed at once as well";
  EXPECT_TRUE(r.answers.all().empty()) << "no answer before the operation is done";

  ASSERT_EQ(r.operations.pending.size(), 2u);
  // The second call finishes first, so answers[0] belongs to it: answers arrive in the order the
  // operations finish.
  r.operations.pending[1](json("second"));
  r.operations.pending[0](Err{"the clipboard went away"});
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].json, R"("second")");
  EXPECT_FALSE(answers[1].ok);
  EXPECT_EQ(answers[1].json, R"("the clipboard went away")");
}

TEST(RequestRouter, a_later_operation_outside_the_grant_is_refused_and_never_started) {
  Router r(handles_nothing);
  // Reassigning the authority after the router is built is enough to narrow the grant here: the
  // call is refused before perform_later is reached.
  r.permissions = PermissionAuthority::resolve({{{"main"}, {"default"}}}).value();
  r.call(R"({"cmd":"clipboard.read_text","args":{}})");
  EXPECT_TRUE(r.operations.pending.empty());
  ASSERT_EQ(r.answers.all().size(), 1u);
  EXPECT_EQ(r.answers.all()[0].json, R"("clipboard.read_text not allowed on window main")");
}

TEST(RequestRouter, operations_outside_the_grant_are_refused_and_never_run) {
  bool handler_called = false;
  // The assignment's value, true, is returned, so the handler would accept any request it saw.
  Router r([&](CommandRequest) { return handler_called = true; });
  // "app.version" is dotted, so it is treated as a shell operation and refused; it never reaches
  // the handler.
  for (const char* name : {"window.set_title", "window.minimize", "window.create", "app.version"})
    r.call(std::string(R"({"cmd":")") + name + R"(","args":{"title":"x"}})");

  EXPECT_TRUE(r.operations.performed.empty());
  EXPECT_FALSE(handler_called) << "the shell's own names never reach the host's handler";
  const auto answers = r.answers.all();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].json, R"("window.set_title not allowed on window main")");
  EXPECT_EQ(answers[1].json, R"("window.minimize not allowed on window main")");
  EXPECT_EQ(answers[2].json, R"("window.create not allowed on window main")");
  EXPECT_EQ(answers[3].json, R"("app.version not allowed on window main")");
}

TEST(RequestRouter, acknowledgements_free_the_channels_they_name) {
  Router r(handles_nothing);
  auto channel_one = r.hub.channel(1);
  auto channel_two = r.hub.channel(2);
  ASSERT_TRUE(channel_one->send("a"));
  ASSERT_TRUE(channel_one->send("b"));
  ASSERT_TRUE(channel_two->send("c"));
  // Two messages on channel 1 and one on channel 2 are taken as one batch, so all three are in
  // flight.
  ASSERT_TRUE(r.hub.take_batch());

  // acks maps each channel id, written as a string, to the number of messages acknowledged: 2 for
  // channel 1 and 1 for channel 2, which brings both back to zero bytes in flight.
  r.call(R"({"cmd":"channel.ack","args":{"acks":{"1":2,"2":1}}})");
  EXPECT_EQ(r.hub.stats(1).bytes_in_flight, 0u);
  EXPECT_EQ(r.hub.stats(2).bytes_in_flight, 0u);
  EXPECT_EQ(r.answers.all().back().json, "null");
}

TEST(RequestRouter, a_closed_channel_refuses_its_next_send) {
  Router r(handles_nothing);
  auto channel = r.hub.channel(3);
  r.call(R"({"cmd":"channel.close","args":{"id":3}})");
  EXPECT_FALSE(channel->send("x"));
  EXPECT_TRUE(r.answers.all().back().ok);
}

TEST(RequestRouter, malformed_channel_calls_are_rejected) {
  Router r(handles_nothing);
  // Channel ids must be plain decimal digits that fit in 64 bits, and "18446744073709551616" is
  // one past the largest 64-bit unsigned value. Counts must be non-negative integers, and
  // channel.open is refused as not granted.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"cmd":"channel.ack","args":{}})", R"("channel.ack expects an object of counts")"},
      {R"({"cmd":"channel.ack","args":{"acks":[1]}})", R"("channel.ack expects an object of counts")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"x1":1}}})", R"("channel.ack: invalid channel id `x1`")"},
      // The ids the dispatcher refuses in a channel value are refused here too.
      {R"({"cmd":"channel.ack","args":{"acks":{" 7":1}}})", R"("channel.ack: invalid channel id ` 7`")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"+7":1}}})", R"("channel.ack: invalid channel id `+7`")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"-1":1}}})", R"("channel.ack: invalid channel id `-1`")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"":1}}})", R"("channel.ack: invalid channel id ``")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"18446744073709551616":1}}})",
       R"("channel.ack: invalid channel id `18446744073709551616`")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"1":-1}}})", R"("channel.ack: invalid count for channel 1")"},
      {R"({"cmd":"channel.ack","args":{"acks":{"1":1.5}}})", R"("channel.ack: invalid count for channel 1")"},
      {R"({"cmd":"channel.close","args":{"id":"3"}})", R"("channel.close expects a channel id")"},
      {R"({"cmd":"channel.open","args":{}})", R"("channel.open not allowed on window main")"},
  };
  for (const auto& [text, error] : cases) {
    r.call(text);
    // Each case reads the newest answer, since answers accumulate across the loop.
    const Answer answer = r.answers.all().back();
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_EQ(answer.json, error) << text;
  }
}

// Past the limit nothing is parsed; at the limit the arguments reach the handler whole.
TEST(RequestRouter, page_calls_nested_too_deeply_are_refused_and_ones_at_the_limit_pass) {
  // The args object is one level and "deep" adds depth − 1 nested arrays, so args nest exactly
  // depth levels deep: depth 3 gives "deep":[[]].
  const auto call = [](int depth) {
    return R"({"cmd":"kill_pty","args":{"paneId":"p","deep":)" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}}";
  };
  // One level past the limit and a very deep input are both refused at parse time with the same
  // message.
  for (const int depth : {kMaxArgumentDepth + 1, 200000}) {
    auto parsed = parse_page_call(call(depth));
    ASSERT_FALSE(parsed.ok()) << depth;
    EXPECT_EQ(parsed.error(), "arguments nested too deeply") << depth;
  }

  int innermost = 0;
  Router r([&](CommandRequest request) {
    const json* level = &std::get<json>(request.payload);
    // This walks down through the first non-empty level each time, counting it. For depth 3 it
    // counts args and then the outer array, and stops at the empty inner one: innermost is 2, and
    // 2 + 1 = 3.
    for (; level->is_structured() && !level->empty(); ++innermost)
      level = level->is_array() ? &level->front() : &level->find("deep").value();
    request.reply.resolve(json(nullptr));
    return true;
  });
  r.call(call(kMaxArgumentDepth));
  EXPECT_EQ(innermost + 1, kMaxArgumentDepth);
  ASSERT_EQ(r.answers.all().size(), 1u);
  EXPECT_TRUE(r.answers.all()[0].ok);
}

TEST(RequestRouter, page_calls_must_be_objects_with_a_command_name) {
  // Empty and truncated text are reported in the same way as a JSON value that is not an object.
  const std::pair<const char*, const char*> errors[] = {
      {"", "invalid call: not a JSON object"},
      {"{", "invalid call: not a JSON object"},
      {"[\"detect_shells\"]", "invalid call: not a JSON object"},
      {R"({"args":{}})", "invalid call: `cmd` must be a string"},
      {R"({"cmd":5})", "invalid call: `cmd` must be a string"},
  };
  for (const auto& [text, error] : errors) {
    auto parsed = parse_page_call(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), error);
  }

  auto without_args = parse_page_call(R"({"cmd":"detect_shells"})");
  ASSERT_TRUE(without_args.ok());
  // A call without "args" gets an empty object rather than null.
  EXPECT_EQ(without_args.value().args, json::object());

  // The last of repeated names wins, and numbers keep their kind.
  auto repeated = parse_page_call(R"({"cmd":"resize_pty","args":{"cols":1,"cols":80.0,"rows":-2}})");
  ASSERT_TRUE(repeated.ok());
  // The second "cols" (80.0) replaces the first and stays a float, and -2 is kept as a signed
  // integer.
  EXPECT_TRUE(repeated.value().args["cols"].is_number_float());
  EXPECT_TRUE(repeated.value().args["rows"].is_number_integer());
  EXPECT_FALSE(repeated.value().args["rows"].is_number_unsigned());
}

}  // namespace
}  // namespace paneloom::shell

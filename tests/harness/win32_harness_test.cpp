// The dispatch harness driving the Windows pseudo-console, with the console test child as the shell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console_child.h"
#include "harness_process.h"

namespace {

using nlohmann::json;
using paneloom::testing::console_child_path;
using paneloom::testing::HarnessProcess;
using paneloom::testing::ok;
using paneloom::testing::SessionLines;

json spawn_request(const std::string& pane, const std::vector<std::string>& steps, int channel) {
  return {{"cmd", "spawn_pty"},
          {"args",
           {{"paneId", pane},
            {"opts", {{"shell", console_child_path()}, {"args", steps}}},
            {"onOutput", "__PANELOOM_CHANNEL__:" + std::to_string(channel)}}}};
}

// The console adds its own escape sequences around what the child writes, so only the child's text is
// looked for; the exit message comes after the output.
TEST(DispatchHarness, prints_a_console_childs_output_and_exit_code_on_its_channel) {
  HarnessProcess harness;
  harness.send(spawn_request("p1", {"print", "hello from the console", "exit", "7"}, 3));
  SessionLines session(3);
  harness.until([&](const json& line) {
    session.take(line);
    return !session.answers.empty() && session.exit_code;
  });
  EXPECT_EQ(session.answers, std::vector<json>{ok(nullptr)});
  EXPECT_EQ(session.exit_code, json(7));
  EXPECT_NE(session.output.find("hello from the console"), std::string::npos) << session.output;
  harness.close_input();
  for (const auto& line : harness.all()) EXPECT_TRUE(line.contains("channel")) << "unexpected line " << line;
  EXPECT_EQ(harness.wait_exit(), 0);
}

TEST(DispatchHarness, typed_input_reaches_the_console_child_and_kill_reports_exit_code_1) {
  HarnessProcess harness;
  harness.send(spawn_request("p", {"echo"}, 1));
  SessionLines session(1);
  harness.send({{"cmd", "write_pty"}, {"args", {{"paneId", "p"}, {"data", "typed\r\n"}}}});
  harness.until([&](const json& line) {
    session.take(line);
    return session.output.find("[got:typed]") != std::string::npos;
  });
  EXPECT_NE(session.output.find("[got:typed]"), std::string::npos) << session.output;
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
  harness.until([&](const json& line) {
    session.take(line);
    return session.answers.size() == 3 && session.exit_code;
  });
  // spawn, write and kill
  EXPECT_EQ(session.answers, std::vector<json>(3, ok(nullptr)));
  EXPECT_EQ(session.exit_code, json(1));
  harness.close_input();
  harness.all();
  EXPECT_EQ(harness.wait_exit(), 0);
}

}  // namespace

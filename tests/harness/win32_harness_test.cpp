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
  std::vector<json> answers;
  std::string output;
  std::optional<json> exit_code;
  harness.until([&](const json& line) {
    if (!line.contains("channel")) {
      answers.push_back(line);
    } else {
      EXPECT_EQ(line["channel"], 3);
      const json message = json::parse(line["message"].get<std::string>());
      if (message["type"] == "data") {
        EXPECT_FALSE(exit_code) << "output after the exit message";
        for (int byte : message["bytes"]) output += static_cast<char>(byte);
      }
      if (message["type"] == "exit") exit_code = message["code"];
    }
    return !answers.empty() && exit_code;
  });
  EXPECT_EQ(answers, std::vector<json>{ok(nullptr)});
  EXPECT_EQ(exit_code, json(7));
  EXPECT_NE(output.find("hello from the console"), std::string::npos) << output;
  harness.close_input();
  for (const auto& line : harness.all()) EXPECT_TRUE(line.contains("channel")) << "unexpected line " << line;
  EXPECT_EQ(harness.wait_exit(), 0);
}

TEST(DispatchHarness, typed_input_reaches_the_console_child_and_kill_reports_exit_code_1) {
  HarnessProcess harness;
  harness.send(spawn_request("p", {"echo"}, 1));
  std::string output;
  std::optional<json> exit_code;
  int answers = 0;
  const auto read_channel = [&](const json& line) {
    if (!line.contains("channel")) {
      EXPECT_EQ(line, ok(nullptr));
      ++answers;
      return;
    }
    const json message = json::parse(line["message"].get<std::string>());
    if (message["type"] == "data")
      for (int byte : message["bytes"]) output += static_cast<char>(byte);
    if (message["type"] == "exit") exit_code = message["code"];
  };
  harness.send({{"cmd", "write_pty"}, {"args", {{"paneId", "p"}, {"data", "typed\r\n"}}}});
  harness.until([&](const json& line) {
    read_channel(line);
    return output.find("[got:typed]") != std::string::npos;
  });
  EXPECT_NE(output.find("[got:typed]"), std::string::npos) << output;
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
  harness.until([&](const json& line) {
    read_channel(line);
    return answers == 3 && exit_code;
  });
  EXPECT_EQ(answers, 3);  // spawn, write, kill
  EXPECT_EQ(exit_code, json(1));
  harness.close_input();
  harness.all();
  EXPECT_EQ(harness.wait_exit(), 0);
}

}  // namespace

// The dispatch harness driving POSIX shells and POSIX special files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness_process.h"

namespace {

using nlohmann::json;
using paneloom::testing::err;
using paneloom::testing::HarnessProcess;
using paneloom::testing::ok;
using paneloom::testing::SessionLines;

// The session's threads print while the answer is on its way, so the answer may come before or
// after the channel's lines; the exit message comes after the output.
TEST(DispatchHarness, prints_a_sessions_output_and_exit_on_its_channel) {
  HarnessProcess harness;
  harness.send({{"cmd", "spawn_pty"},
                {"args",
                 {{"paneId", "p1"},
                  {"opts", {{"shell", "/bin/sh"}, {"args", {"-c", "echo hi"}}}},
                  {"onOutput", "__PANELOOM_CHANNEL__:3"}}}});
  SessionLines session(3);
  harness.until([&](const json& line) {
    session.take(line);
    return !session.answers.empty() && session.exit_code &&
           session.output.find("hi\r\n") != std::string::npos;
  });
  EXPECT_EQ(session.answers, std::vector<json>{ok(nullptr)});
  EXPECT_EQ(session.exit_code, json(0));
  EXPECT_EQ(session.output, "hi\r\n");
  harness.close_input();
  while (auto line = harness.next()) ADD_FAILURE() << "unexpected line " << *line;
  EXPECT_EQ(harness.wait_exit(), 0);
}

// Each line holds the message as the page's channel gets it: output as its carriage, the text around
// the bytes with the bytes in base64, and the exit as its JSON text.
TEST(DispatchHarness, prints_output_carried_in_base64_and_the_exit_as_its_text) {
  HarnessProcess harness;
  harness.send({{"cmd", "spawn_pty"},
                {"args",
                 {{"paneId", "p"},
                  {"opts", {{"shell", "/bin/sh"}, {"args", {"-c", R"(printf '\033[1mhi\n')"}}}},
                  {"onOutput", "__PANELOOM_CHANNEL__:5"}}}});
  const std::string data_head = R"({"channel":5,"message":{"p":"{\"type\":\"data\",\"bytes\":","b":")";
  const std::string data_tail = R"(","s":"}"}})";
  const std::string exit_line = R"({"channel":5,"message":"{\"type\":\"exit\",\"code\":0}"})";
  SessionLines session(5);
  while (!session.exit_code) {
    const auto line = harness.next_text();
    ASSERT_TRUE(line) << "no exit line came";
    if (!line->starts_with(R"({"channel")")) continue;
    EXPECT_TRUE(*line == exit_line || (line->starts_with(data_head) && line->ends_with(data_tail))) << *line;
    session.take(json::parse(*line));
  }
  EXPECT_EQ(session.output, "\x1b[1mhi\r\n");
  harness.close_input();
  EXPECT_EQ(harness.wait_exit(), 0);
}

// A write into a pane that reads nothing stays unanswered until its session ends; end of input
// must not cut that answer off.
TEST(DispatchHarness, prints_later_answers_before_leaving) {
  HarnessProcess harness;
  harness.send({{"cmd", "spawn_pty"},
                {"args",
                 {{"paneId", "slow"},
                  {"opts", {{"shell", "/bin/sh"}, {"args", {"-c", "sleep 30"}}}},
                  {"onOutput", "__PANELOOM_CHANNEL__:1"}}}});
  ASSERT_EQ(harness.next(), ok(nullptr));
  harness.send({{"cmd", "write_pty"}, {"args", {{"paneId", "slow"}, {"data", std::string(1 << 20, 'x')}}}});
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "slow"}}}});
  harness.close_input();
  std::vector<json> answers;
  while (auto line = harness.next())
    if (!line->contains("channel")) answers.push_back(*line);
  // kill_pty answers at once on the main thread, the write from its writer thread when the session
  // goes: either line may come first.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_NE(std::find(answers.begin(), answers.end(), ok(nullptr)), answers.end());
  for (const auto& answer : answers) EXPECT_TRUE(answer.contains("ok") || answer.contains("err")) << answer;
  EXPECT_EQ(harness.wait_exit(), 0);
}

// A failure text that carries a path whose bytes are not UTF-8 (the program was found in such a
// PATH folder) is still answered, with U+FFFD for each such byte, and the harness lives on.
TEST(DispatchHarness, a_spawn_failure_naming_a_path_that_is_not_utf8_is_answered) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("paneloom-harness-" + std::to_string(getpid()) + "-bin-\xFF");
  std::filesystem::create_directories(folder);
  {
    std::FILE* file = std::fopen((folder / "notashell").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a program\n", file);
    std::fclose(file);
  }
  std::filesystem::permissions(folder / "notashell", std::filesystem::perms::owner_all);
  {
    HarnessProcess harness({"PATH=" + folder.string()});
    harness.send(
        {{"cmd", "spawn_pty"},
         {"args",
          {{"paneId", "p"}, {"opts", {{"shell", "notashell"}}}, {"onOutput", "__PANELOOM_CHANNEL__:1"}}}});
    harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
    harness.close_input();
    const auto lines = harness.all();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(lines[0].contains("err")) << lines[0];
    const std::string shown_folder =
        std::string(folder.string()).replace(folder.string().size() - 1, 1, "\xEF\xBF\xBD");
    EXPECT_NE(lines[0]["err"].get<std::string>().find(shown_folder + "/notashell"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], ok(nullptr));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  std::filesystem::remove_all(folder);
}

// A FIFO in the profiles file's place: the load answers at once instead of waiting for a writer,
// and the save leaves the FIFO where it is.
TEST(DispatchHarness, settings_commands_refuse_a_fifo_in_the_files_place_without_blocking) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("paneloom-harness-fifo-" + std::to_string(getpid()));
  const auto settings = folder / "com.tavic.paneloom";
  std::filesystem::create_directories(settings);
  const auto fifo = settings / "profiles.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  {
    HarnessProcess harness({"XDG_CONFIG_HOME=" + folder.string()});
    harness.send({{"cmd", "load_profiles"}});
    harness.send({{"cmd", "save_profiles"}, {"args", {{"contents", "{}"}}}});
    harness.close_input();
    const auto lines = harness.all();
    const std::string refusal = "not a regular file: " + fifo.string();
    EXPECT_EQ(lines, (std::vector<json>{err(refusal), err(refusal)}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  std::filesystem::remove_all(folder);
}

}  // namespace

// The commands through the dispatch harness where only POSIX can arrange it: an environment of
// nothing but the test's variables, no roaming folder at all, and an opener of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "harness_process.h"
#include "support/eventually.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {
namespace {

using nlohmann::json;
using testing::command_request;
using testing::Environment;
using testing::HarnessProcess;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

/** The answers, one per request, of a harness that gets exactly `environment`. */
std::vector<json> run_harness(const std::vector<json>& requests,
                              const std::vector<std::string>& environment) {
  HarnessProcess harness(environment, Environment::exact);
  std::vector<json> answers;
  for (const auto& line : harness.exchange(requests)) answers.push_back(json::parse(line));
  return answers;
}

TEST(ThroughDispatcher, detect_shells_answers_the_compact_records_with_the_joined_path) {
  TempDir dir;
  write_bytes(dir / "win/System32/cmd.exe", "");
  write_bytes(dir / "pf/Git/bin/bash.exe", "");
  // Only these variables: the machine's own shells must not be found.
  HarnessProcess harness({"SystemRoot=" + (dir / "win"), "programfiles=" + (dir / "pf")}, Environment::exact);
  const auto answers = harness.exchange({command_request("detect_shells", {{"ignored", true}})});
  ASSERT_EQ(answers.size(), 1u);
  // The exact text: member order and compactness are part of the answer, and a JSON string escapes
  // each backslash of a path.
  const auto in_json = [](const std::string& text) {
    const std::string quoted = json(text).dump();
    return quoted.substr(1, quoted.size() - 2);
  };
  const std::string expected =
      R"({"ok":[{"id":"cmd","name":"Command Prompt","program":")" + in_json(dir / "win") +
      R"(\\System32\\cmd.exe","args":[]},{"id":"gitbash","name":"Git Bash","program":")" +
      in_json(dir / "pf") + R"(\\Git\\bin\\bash.exe","args":["-i","-l"]}]})";
  EXPECT_EQ(answers[0], expected);
}

TEST(ThroughDispatcher, without_a_roaming_folder_every_file_command_answers_unknown_path) {
  const auto answers =
      run_harness({command_request("load_profiles"), command_request("save_profiles", {{"contents", "x"}}),
                   command_request("load_workspace"), command_request("save_workspace", {{"contents", "x"}})},
                  {});
  EXPECT_EQ(answers, std::vector<json>(4, json{{"err", "unknown path"}}));
}

TEST(ThroughDispatcher, open_external_refuses_other_schemes_and_hands_over_web_addresses) {
  TempDir dir;
  const std::string record = dir / "record";
  write_bytes(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part' && /bin/mv '" +
                                        record + ".part' '" + record + "'\n");
  ASSERT_EQ(::chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
  const auto answers =
      run_harness({command_request("open_external", {{"url", "HTTPS://example.com"}}),
                   command_request("open_external", {{"url", "https://example.com/?a=1&b=2"}})},
                  {"PATH=" + (dir / "bin")});
  const std::vector<json> expected = {{{"err", "only http(s) urls are allowed"}}, {{"ok", nullptr}}};
  EXPECT_EQ(answers, expected);
  // The opener may still be running when the harness ends; wait for its record.
  EXPECT_TRUE(testing::eventually([&] { return std::filesystem::exists(record); }));
  EXPECT_EQ(read_bytes(record), "https://example.com/?a=1&b=2\n");
}

}  // namespace
}  // namespace paneloom::lib::commands

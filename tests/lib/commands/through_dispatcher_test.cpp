// The commands as the interface meets them: JSON requests through the real dispatcher in the
// dispatch harness, run with an environment of the test's choosing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "temp_dir.h"

namespace paneloom::commands {
namespace {

using nlohmann::json;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

/** The answer lines as printed, one per request; the harness gets exactly `environment`. */
std::vector<std::string> run_harness_lines(const TempDir& dir, const std::vector<json>& requests,
                                           const std::vector<std::string>& environment) {
  std::string input;
  for (const auto& request : requests) input += request.dump() + "\n";
  write_bytes(dir / "requests", input);
  const std::string output_path = dir / "answers";

  std::vector<std::string> env_copy = environment;
  std::vector<char*> envp;
  for (auto& entry : env_copy) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = PANELOOM_DISPATCH_HARNESS;
  char* argv[] = {program.data(), nullptr};

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((dir / "requests").c_str(), O_RDONLY);
    const int out = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(126);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "harness status " << status;

  std::vector<std::string> answers;
  std::istringstream lines(read_bytes(output_path));
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  return answers;
}

std::vector<json> run_harness(const TempDir& dir, const std::vector<json>& requests,
                              const std::vector<std::string>& environment) {
  std::vector<json> answers;
  for (const auto& line : run_harness_lines(dir, requests, environment)) answers.push_back(json::parse(line));
  return answers;
}

json request(const std::string& name, json args = json::object()) { return {{"cmd", name}, {"args", args}}; }

TEST(ThroughDispatcher, detect_shells_answers_the_compact_records_with_the_joined_path) {
  TempDir dir;
  write_bytes(dir / "win/System32/cmd.exe", "");
  write_bytes(dir / "pf/Git/bin/bash.exe", "");
  // The exact text: member order and compactness are part of the answer.
  const auto answers = run_harness_lines(dir, {request("detect_shells", {{"ignored", true}})},
                                         {"SystemRoot=" + (dir / "win"), "programfiles=" + (dir / "pf")});
  ASSERT_EQ(answers.size(), 1u);
  const std::string expected =
      R"({"ok":[{"id":"cmd","name":"Command Prompt","program":")" + (dir / "win") +
      R"(\\System32\\cmd.exe","args":[]},{"id":"gitbash","name":"Git Bash","program":")" + (dir / "pf") +
      R"(\\Git\\bin\\bash.exe","args":["-i","-l"]}]})";
  EXPECT_EQ(answers[0], expected);
}

TEST(ThroughDispatcher, settings_files_load_null_then_keep_the_saved_text) {
  TempDir dir;
  const std::string bom_text = "\xEF\xBB\xBF{\n  \"schemaVersion\": 1\n}";
  const auto answers = run_harness(dir,
                                   {
                                       request("load_profiles"),
                                       request("load_workspace"),
                                       request("save_profiles", {{"contents", bom_text}}),
                                       request("save_workspace", {{"contents", ""}}),
                                       request("load_profiles"),
                                       request("load_workspace"),
                                       request("save_profiles", {{"contents", 5}}),
                                   },
                                   {"XDG_CONFIG_HOME=" + (dir / "config")});
  const std::vector<json> expected = {
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", bom_text}},
      {{"ok", ""}},
      {{"err",
        "invalid args `contents` for command `save_profiles`: invalid type: integer `5`, expected a string"}},
  };
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(read_bytes(dir / "config/com.tavic.paneloom/profiles.json"), bom_text);
}

TEST(ThroughDispatcher, without_a_roaming_folder_every_file_command_answers_unknown_path) {
  TempDir dir;
  const auto answers =
      run_harness(dir,
                  {request("load_profiles"), request("save_profiles", {{"contents", "x"}}),
                   request("load_workspace"), request("save_workspace", {{"contents", "x"}})},
                  {});
  EXPECT_EQ(answers, std::vector<json>(4, json{{"err", "unknown path"}}));
}

TEST(ThroughDispatcher, open_external_refuses_other_schemes_and_hands_over_web_addresses) {
  TempDir dir;
  const std::string record = dir / "record";
  write_bytes(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part' && /bin/mv '" +
                                        record + ".part' '" + record + "'\n");
  ASSERT_EQ(::chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
  const auto answers = run_harness(dir,
                                   {request("open_external", {{"url", "HTTPS://example.com"}}),
                                    request("open_external", {{"url", "https://example.com/?a=1&b=2"}})},
                                   {"PATH=" + (dir / "bin")});
  const std::vector<json> expected = {{{"err", "only http(s) urls are allowed"}}, {{"ok", nullptr}}};
  EXPECT_EQ(answers, expected);
  // The opener may still be running when the harness ends; wait for its record.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(read_bytes(record), "https://example.com/?a=1&b=2\n");
}

}  // namespace
}  // namespace paneloom::commands

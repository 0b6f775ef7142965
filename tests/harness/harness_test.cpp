// The dispatch harness as its users drive it: a process fed request lines, read answer lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class HarnessProcess {
 public:
  /** `overrides` are NAME=VALUE entries laid over this process's environment. */
  explicit HarnessProcess(const std::vector<std::string>& overrides = {}) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> env = overrides;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('=') + 1);
      bool overridden = false;
      for (const auto& o : overrides) overridden = overridden || o.starts_with(name);
      if (!overridden) env.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = PANELOOM_DISPATCH_HARNESS;
    char* argv[] = {program, nullptr};
    const int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    to_harness_ = input[1];
    from_harness_ = output[0];
    if (spawned != 0) throw std::runtime_error("cannot start the harness");
  }

  ~HarnessProcess() {
    close_input();
    if (from_harness_ >= 0) close(from_harness_);
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const json& request) { send_text(request.dump()); }

  void send_text(const std::string& text) {
    const std::string line = text + "\n";
    ASSERT_EQ(write(to_harness_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  void close_input() {
    if (to_harness_ >= 0) close(to_harness_);
    to_harness_ = -1;
  }

  /** The next output line, parsed; nothing at end of output or when none came within the timeout. */
  std::optional<json> next(std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return json::parse(line);  // a line that is not JSON fails the test loudly
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{from_harness_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = read(from_harness_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  /** Lines up to and including the first for which `last` holds (all of them if it never does). */
  std::vector<json> until(const std::function<bool(const json&)>& last) {
    std::vector<json> lines;
    while (auto line = next()) {
      lines.push_back(*line);
      if (last(*line)) break;
    }
    return lines;
  }

  /** The harness's exit status once its output has ended. */
  int wait_exit() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *exit_code_;
  }

 private:
  pid_t pid_ = -1;
  int to_harness_ = -1;
  int from_harness_ = -1;
  std::string buffer_;
  std::optional<int> exit_code_;
};

json ok(json value) { return {{"ok", std::move(value)}}; }
json err(const std::string& text) { return {{"err", text}}; }

TEST(DispatchHarness, answers_each_request_and_exits_0_at_end_of_input) {
  HarnessProcess harness;
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "nobody"}}}});
  harness.send({{"cmd", "Kill_pty"}, {"args", {{"paneId", "nobody"}}}});
  harness.send({{"cmd", "write_pty"}, {"args", json::object()}});
  harness.send_text(R"({"cmd": "resize_pty", "args": {"paneId": "p", "cols": 80.0, "rows": 24}})");
  harness.send({{"cmd", "kill_pty"}, {"raw", "{\"paneId\": \"p\"}"}});
  harness.send_text("not a request");
  harness.send_text("");
  harness.send({{"cmd", "open_external"}, {"args", {{"url", "file:///etc/passwd"}}}});
  harness.close_input();

  std::vector<json> lines;
  while (auto line = harness.next()) lines.push_back(*line);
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
  ASSERT_TRUE(lines[5].contains("err"));
  EXPECT_TRUE(lines[5]["err"].get<std::string>().starts_with("harness: ")) << lines[5];
  EXPECT_EQ(lines[6], err("only http(s) urls are allowed"));
  EXPECT_EQ(harness.wait_exit(), 0);
}

// The session's threads print while the answer is on its way, so the answer may come before or
// after the channel's lines; the exit message comes after the output.
TEST(DispatchHarness, prints_a_sessions_output_and_exit_on_its_channel) {
  HarnessProcess harness;
  harness.send({{"cmd", "spawn_pty"},
                {"args",
                 {{"paneId", "p1"},
                  {"opts", {{"shell", "/bin/sh"}, {"args", {"-c", "echo hi"}}}},
                  {"onOutput", "__PANELOOM_CHANNEL__:3"}}}});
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
    return !answers.empty() && exit_code && output.find("hi\r\n") != std::string::npos;
  });
  EXPECT_EQ(answers, std::vector<json>{ok(nullptr)});
  EXPECT_EQ(exit_code, json(0));
  EXPECT_EQ(output, "hi\r\n");
  harness.close_input();
  while (auto line = harness.next()) ADD_FAILURE() << "unexpected line " << *line;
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
    std::vector<json> lines;
    while (auto line = harness.next()) lines.push_back(*line);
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

// At the limit the request is handled; one level more, or 90,000, is refused as the window refuses
// it, and the harness goes on with the next line.
TEST(DispatchHarness, requests_nested_too_deeply_are_refused_and_ones_at_the_limit_answered) {
  const auto request = [](int depth) {
    return R"({"cmd": "kill_pty", "args": {"paneId": "p", "deep": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}}";
  };
  HarnessProcess harness;
  harness.send_text(request(512));
  harness.send_text(request(513));
  harness.send_text(request(90000));
  harness.send({{"cmd", "kill_pty"}, {"args", {{"paneId", "p"}}}});
  harness.close_input();
  std::vector<json> lines;
  while (auto line = harness.next()) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<json>{ok(nullptr), err("arguments nested too deeply"),
                                      err("arguments nested too deeply"), ok(nullptr)}));
  EXPECT_EQ(harness.wait_exit(), 0);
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
    std::vector<json> lines;
    while (auto line = harness.next()) lines.push_back(*line);
    const std::string refusal = "not a regular file: " + fifo.string();
    EXPECT_EQ(lines, (std::vector<json>{err(refusal), err(refusal)}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  std::filesystem::remove_all(folder);
}

TEST(DispatchHarness, settings_files_round_trip_with_text_and_null_answers) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("paneloom-harness-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    HarnessProcess harness({"XDG_CONFIG_HOME=" + folder.string()});
    const std::string profiles = "{\n  \"schemaVersion\": 1,\n  \"name\": \"\u00e9t\u00e9\"\n}";
    harness.send({{"cmd", "load_profiles"}});
    harness.send({{"cmd", "save_profiles"}, {"args", {{"contents", profiles}}}});
    harness.send({{"cmd", "load_profiles"}, {"args", {{"contents", "ignored"}}}});
    harness.send({{"cmd", "load_workspace"}});
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", ""}}}});
    harness.send({{"cmd", "load_workspace"}});
    harness.close_input();
    std::vector<json> lines;
    while (auto line = harness.next()) lines.push_back(*line);
    EXPECT_EQ(lines,
              (std::vector<json>{ok(nullptr), ok(nullptr), ok(profiles), ok(nullptr), ok(nullptr), ok("")}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  std::filesystem::remove_all(folder);
}

TEST(DispatchHarness, a_settings_file_is_backed_up_by_kind_before_it_is_saved_over) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("paneloom-harness-backup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    HarnessProcess harness({"XDG_CONFIG_HOME=" + folder.string()});
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "workspace"}}}});
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", "{ broken,"}}}});
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "workspace"}}}});
    harness.send({{"cmd", "save_workspace"}, {"args", {{"contents", "{}"}}}});
    harness.send({{"cmd", "backup_settings_file"}, {"args", {{"file", "../workspace"}}}});
    harness.close_input();
    std::vector<json> lines;
    while (auto line = harness.next()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<json>{ok(nullptr), ok(nullptr), ok("workspace.json.bak"), ok(nullptr),
                                        json{{"err",
                                              "unknown settings file `../workspace`, expected "
                                              "`profiles` or `workspace`"}}}));
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  std::ifstream kept(folder / "com.tavic.paneloom" / "workspace.json.bak");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ broken,");
  std::filesystem::remove_all(folder);
}

}  // namespace

/*
 * Drives the POSIX PtyManager end to end with real shells. Each test spawns a program on a
 * pseudo-terminal under a pane id, collects its output and exit through a RecordingChannel, and
 * checks output bytes and chunk sizes, exit codes, what kill does to the session's processes,
 * terminal sizes, environment, working directory, spawn errors, input queuing, back-pressure and
 * descriptor use. spawn, write, write_async, manager_ and panes_ come from PtyManagerFixture.
 * Processes are inspected through /proc, so many checks poll with eventually rather than asserting
 * at once.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <sstream>

#include "environment_guard.h"
#include "platform/os/os_error.h"
#include "pty/pty_manager.h"
#include "pty_manager_fixture.h"
#include "pty_test_support.h"
#include "support/recording_channel.h"
#include "temp_dir.h"

namespace paneloom::pty {
namespace {

using testing::eventually;
using testing::has_exited;
using testing::output_contains;
using testing::read_transcript;
using testing::RecordingChannel;
using testing::sh;

std::string host_cwd() { return std::filesystem::current_path().string(); }

class PtyManagerTest : public testing::PtyManagerFixture {
 protected:
  /** Spawns a shell and waits until both its threads are done: the whole transcript. */
  testing::Transcript run(SpawnOpts opts) {
    auto channel = spawn("run-" + std::to_string(channels_ + 1), std::move(opts));
    // The pump may let go of the channel after the exit was sent.
    EXPECT_TRUE(channel->wait_until(has_exited()));
    // A use count of one means the test holds the only reference: the manager's threads have let
    // the channel go, so no message can arrive after the transcript is read.
    EXPECT_TRUE(eventually([&] { return channel.use_count() == 1; }));
    return read_transcript(channel->messages());
  }

  // Types `line` into an interactive bash, which starts a job; the shell's pid and the job's, once
  // the shell is back at its prompt (a bash hung up while it runs a command saves no history).
  std::pair<long, long> start_job(const std::string& pane, RecordingChannel& channel,
                                  const std::string& line) {
    // The typed echo prints the shell's pid ($$), the job's pid ($!) and $((6*7)). Only the
    // shell's answer holds 42; the terminal's echo of the typed line shows the text unexpanded.
    EXPECT_TRUE(write(pane, line + "\necho \"pids $$ $! $((6*7))\"\n").ok());
    std::pair<long, long> pids{0, 0};
    // The typed line comes back as its echo too; only the shell's answer carries numbers. Answers
    // to earlier jobs are passed over.
    const std::size_t earlier = answers_;
    channel.wait_until([&](const auto& messages) {
      const std::string output = read_transcript(messages).output;
      std::size_t seen = 0;
      for (auto at = output.find("pids "); at != std::string::npos; at = output.find("pids ", at + 1)) {
        std::istringstream answer(output.substr(at + 5));
        long product = 0;
        if (answer >> pids.first >> pids.second >> product && product == 42 && seen++ == earlier)
          return output.find("$ ", at) != std::string::npos;
      }
      // Reset so a partly parsed answer does not leak out of a wait that fails.
      pids = {0, 0};
      return false;
    });
    ++answers_;
    return pids;
  }

  std::size_t answers_ = 0;  // of start_job, in the one pane a test types jobs into
};

// Everything a shell prints crosses one pty; its line discipline turns "\n" into "\r\n".
std::string as_terminal_output(const std::string& bytes) {
  std::string out;
  // "a\nb" becomes "a\r\nb".
  for (char c : bytes) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST_F(PtyManagerTest, output_bytes_arrive_exactly_and_in_order) {
  testing::TempDir dir;
  std::string bytes;
  std::mt19937 random(42);
  // The fixed seed makes the 100000 bytes the same on every run; each newline among them grows by
  // one byte in the expected output.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(random() & 0xFF);
  testing::write_bytes(dir / "fixture", bytes);
  const std::string expected = as_terminal_output(bytes);

  SpawnOpts opts;
  opts.shell = "cat";
  opts.args = {dir / "fixture"};
  auto channel = spawn("cat", opts);
  ASSERT_TRUE(channel->wait_until([&](const auto& messages) {
    const auto transcript = read_transcript(messages);
    return transcript.exit_messages == 1 && transcript.output.size() >= expected.size();
  }));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_TRUE(transcript.output == expected) << "the output differs from the fixture";
  EXPECT_EQ(transcript.exit_code, 0);
  // Every chunk the channel received is non-empty and at most 8192 bytes.
  for (auto size : transcript.chunk_sizes) {
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 8192u);
  }
}

// A shell killed by a signal is reported as 128 plus the signal number: SIGTERM (15) gives 143 and
// SIGKILL (9) gives 137.
TEST_F(PtyManagerTest, exit_message_carries_the_exit_code) {
  const struct {
    const char* shell;
    const char* script;
    int code;
  } cases[] = {
      {"/bin/sh", "exit 0", 0},
      {"/bin/sh", "exit 3", 3},
      {"bash", "exit 255", 255},
      {"bash", "kill -TERM $$", 128 + SIGTERM},
      {"/bin/sh", "kill -KILL $$", 128 + SIGKILL},
  };
  for (const auto& [shell, script, code] : cases) {
    SpawnOpts opts;
    opts.shell = shell;
    opts.args = {"-c", script};
    const auto transcript = run(opts);
    EXPECT_EQ(transcript.exit_messages, 1) << script;
    EXPECT_EQ(transcript.exit_code, code) << script;
  }
}

TEST_F(PtyManagerTest, burst_of_20000_bytes_arrives_in_chunks_of_at_most_8192) {
  auto channel = spawn("burst", sh("head -c 20000 /dev/zero | tr '\\000' a"));
  ASSERT_TRUE(channel->wait_until([](const auto& messages) {
    const auto transcript = read_transcript(messages);
    return transcript.exit_messages == 1 && transcript.output.size() >= 20000;
  }));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.output, std::string(20000, 'a'));
  // 20000 bytes in chunks of at most 8192 need at least three chunks, since 2 × 8192 = 16384.
  EXPECT_GE(transcript.chunk_sizes.size(), 3u);
  for (auto size : transcript.chunk_sizes) {
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 8192u);
  }
}

// The shell's pid and its background child's, from its first line of output.
std::pair<long, long> two_pids(const std::string& output) {
  // Reads the first two whitespace-separated numbers; a failed read leaves zero, which the
  // callers' ASSERT_GT rejects.
  std::istringstream in(output);
  long first = 0;
  long second = 0;
  in >> first >> second;
  return {first, second};
}

TEST_F(PtyManagerTest, kill_reports_exit_code_1_and_ends_the_process_group) {
  // " ." marks that the line holding both pids is complete, and `wait` keeps the shell alive while
  // sleep runs.
  auto channel = spawn("killed", sh("sleep 600 & echo \"$$ $! .\"; wait"));
  ASSERT_TRUE(channel->wait_until(output_contains(" .")));
  const auto [shell_pid, child_pid] = two_pids(read_transcript(channel->messages()).output);
  ASSERT_GT(shell_pid, 0);
  ASSERT_GT(child_pid, 0);

  manager_.kill("killed");
  ASSERT_TRUE(channel->wait_until(has_exited()));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.exit_messages, 1);
  // A killed pane reports exit code 1, whatever ended the shell.
  EXPECT_EQ(transcript.exit_code, 1);
  // Reaped before its exit was reported: no zombie is left.
  EXPECT_FALSE(testing::process_listed(shell_pid));
  // Polled, because the child can take a moment to end after the hangup.
  EXPECT_TRUE(eventually([&] { return !testing::process_alive(child_pid); }));
  // The session is gone.
  EXPECT_EQ(write("killed", "x").error(), "pane not found");
}

// An interactive bash that keeps its history in `history_file`.
SpawnOpts interactive_bash(const std::string& history_file) {
  SpawnOpts opts;
  opts.shell = "bash";
  // --norc and --noprofile keep startup files out; -i makes bash interactive, so it writes
  // HISTFILE when hung up.
  opts.args = {"--norc", "--noprofile", "-i"};
  // PS1 "$ " is the prompt start_job waits for.
  opts.env = {EnvSet{"HISTFILE", history_file}, EnvSet{"PS1", "$ "}};
  return opts;
}

void end_leftovers(long session) {
  // The session's id is the shell's pid. SIGKILL to every process still in it keeps a failed test,
  // or a nohup job the test expected to survive, from running on.
  for (long pid : testing::session_members(session)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

TEST_F(PtyManagerTest, kill_hangs_up_the_session_so_the_shell_saves_its_history_and_no_job_is_left) {
  testing::TempDir dir;
  auto channel = spawn("interactive", interactive_bash(dir / "history"));
  const auto [shell_pid, job_pid] = start_job("interactive", *channel, "sleep 1000 &");
  ASSERT_GT(job_pid, 0);
  ASSERT_TRUE(testing::process_alive(job_pid));

  manager_.kill("interactive");
  ASSERT_TRUE(channel->wait_until(has_exited()));
  EXPECT_EQ(read_transcript(channel->messages()).exit_code, 1);
  // Every process of the shell's session is gone, the background sleep included.
  EXPECT_TRUE(eventually([&] { return testing::session_members(shell_pid).empty(); }))
      << "processes of the session are left";
  EXPECT_FALSE(testing::process_alive(job_pid));
  // The history file holds the typed job line, which the shell writes only when hung up at its
  // prompt.
  EXPECT_TRUE(eventually([&] {
    return testing::read_bytes(dir / "history").find("sleep 1000 &\n") != std::string::npos;
  })) << "the shell did not save its history";
  end_leftovers(shell_pid);
}

// A job that ignores the hangup is what nohup is for: it outlives its pane. A job whose handler
// stays, and a shell that ignores the hangup itself, are ended once the grace is over.
TEST_F(PtyManagerTest, kill_leaves_a_job_that_ignores_the_hangup_and_ends_the_rest) {
  testing::TempDir dir;
  auto channel = spawn("deaf", interactive_bash(dir / "history"));
  // Each job is started and set up before the next line is typed.
  const auto [shell_pid, kept_pid] = start_job(
      "deaf", *channel,
      "nohup sleep 1000 >/dev/null 2>&1 & while [ \"$(cat /proc/$!/comm)\" != sleep ]; do sleep 0.01; done");
  const auto [_, stubborn_pid] =
      start_job("deaf", *channel,
                "d=$(mktemp -d); (trap : HUP; : >\"$d/set\"; while :; do sleep 1; done) & "
                "while [ ! -e \"$d/set\" ]; do sleep 0.01; done; rm -r \"$d\"");
  // The shell inherits nothing from this: it ignores the hangup itself.
  ASSERT_TRUE(write("deaf", "trap '' HUP; echo ignored-$((6*7))\n").ok());
  ASSERT_TRUE(channel->wait_until(output_contains("ignored-42")));
  ASSERT_GT(kept_pid, 0);
  ASSERT_GT(stubborn_pid, 0);
  ASSERT_NE(kept_pid, stubborn_pid);

  manager_.kill("deaf");
  ASSERT_TRUE(channel->wait_until(has_exited()));
  EXPECT_EQ(read_transcript(channel->messages()).exit_code, 1);
  EXPECT_TRUE(eventually([&] { return !testing::process_listed(shell_pid); })) << "the shell was left";
  EXPECT_TRUE(eventually([&] { return !testing::process_alive(stubborn_pid); }))
      << "the handler's job was left";
  EXPECT_TRUE(testing::process_alive(kept_pid)) << "the nohup job was killed";
  // Only the nohup job is left in the session.
  EXPECT_EQ(testing::session_members(shell_pid), std::vector<long>{kept_pid});
  end_leftovers(shell_pid);
}

TEST_F(PtyManagerTest, exit_message_follows_the_last_output_of_short_lived_shells) {
  int exit_before_output = 0;
  // Repeated 200 times because the exit arriving before the last output would be a race.
  for (int i = 0; i < 200; ++i) {
    const std::string pane = "short-" + std::to_string(i);
    auto channel = spawn(pane, sh("printf hello; exit 0"));
    ASSERT_TRUE(channel->wait_until(has_exited()));
    ASSERT_TRUE(eventually([&] { return channel.use_count() == 1; }));
    const auto messages = channel->messages();
    const auto transcript = read_transcript(messages);
    EXPECT_EQ(transcript.output, "hello");
    EXPECT_EQ(transcript.exit_messages, 1);
    // The last message must be the exit, never output.
    if (nlohmann::json::parse(messages.back()).at("type") != "exit") ++exit_before_output;
    // Frees the session so 200 sessions do not pile up.
    manager_.kill(pane);
  }
  EXPECT_EQ(exit_before_output, 0) << "of 200 shells";
}

// Its id stays reserved (the shell unreaped) until the pane is closed, so that closing it can
// still end what the session left behind.
TEST_F(PtyManagerTest, shell_that_exits_has_its_group_hung_up_and_is_reaped_when_the_pane_closes) {
  // No `wait`: the shell exits while sleep runs in its group.
  auto channel = spawn("exits", sh("sleep 600 & echo \"$$ $! .\""));
  ASSERT_TRUE(channel->wait_until(has_exited()));
  ASSERT_TRUE(channel->wait_until(output_contains(" .")));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.exit_code, 0);
  const auto [shell_pid, child_pid] = two_pids(transcript.output);
  ASSERT_GT(child_pid, 0);
  // The sleep ends, hung up when its shell exited.
  EXPECT_TRUE(eventually([&] { return !testing::process_alive(child_pid); }));
  // The session stays stored after its shell has exited.
  EXPECT_TRUE(manager_.resize("exits", 100, 30).ok());
  // The shell is still in the process table, exited but not reaped.
  EXPECT_TRUE(testing::process_listed(shell_pid));
  manager_.kill("exits");
  // Closing the pane reaps it.
  EXPECT_TRUE(eventually([&] { return !testing::process_listed(shell_pid); }));
}

// A job that caught the hangup and went on outlives its shell, until the pane is closed.
TEST_F(PtyManagerTest, kill_ends_what_the_session_left_when_the_shell_exited_first) {
  // The shell waits for the trap to be set: its exit hangs the job up.
  auto channel = spawn("left", sh("d=$(mktemp -d); (trap : HUP; : >\"$d/set\"; while :; do sleep 1; done) & "
                                  "while [ ! -e \"$d/set\" ]; do sleep 0.01; done; rm -r \"$d\"; "
                                  "echo \"$$ $! .\"; exit 0"));
  ASSERT_TRUE(channel->wait_until(has_exited()));
  ASSERT_TRUE(channel->wait_until(output_contains(" .")));
  const auto [shell_pid, job_pid] = two_pids(read_transcript(channel->messages()).output);
  ASSERT_GT(job_pid, 0);
  // The job caught the hangup from the shell's exit and is still running.
  ASSERT_TRUE(testing::process_alive(job_pid));
  manager_.kill("left");
  EXPECT_TRUE(eventually([&] { return testing::session_members(shell_pid).empty(); }))
      << "processes of the session are left";
  EXPECT_FALSE(testing::process_alive(job_pid));
  EXPECT_TRUE(eventually([&] { return !testing::process_listed(shell_pid); }));
  // Still one exit message: kill after the exit adds none.
  EXPECT_EQ(read_transcript(channel->messages()).exit_messages, 1);
  end_leftovers(shell_pid);
}

// The shell has gone: only the nohup job is left, and closing the pane leaves it be.
TEST_F(PtyManagerTest, kill_leaves_the_nohup_job_of_a_shell_that_exited_first) {
  // The shell waits for nohup to have started sleep, and so to ignore the hangup its exit brings.
  auto channel = spawn("kept", sh("nohup sleep 1001 >/dev/null 2>&1 & "
                                  "while [ \"$(cat /proc/$!/comm)\" != sleep ]; do sleep 0.01; done; "
                                  "echo \"$$ $! .\"; exit 0"));
  ASSERT_TRUE(channel->wait_until(has_exited()));
  ASSERT_TRUE(channel->wait_until(output_contains(" .")));
  const auto [shell_pid, job_pid] = two_pids(read_transcript(channel->messages()).output);
  ASSERT_GT(job_pid, 0);
  manager_.kill("kept");
  // Reaped once its session was swept.
  EXPECT_TRUE(eventually([&] { return !testing::process_listed(shell_pid); }));
  EXPECT_TRUE(testing::process_alive(job_pid)) << "the nohup job was killed";
  end_leftovers(shell_pid);
}

TEST_F(PtyManagerTest, stty_size_sees_the_spawned_size) {
  const struct {
    std::uint16_t cols;
    std::uint16_t rows;
    const char* size;
  } cases[] = {{0, 0, "24 80"}, {120, 0, "24 120"}, {0, 30, "30 80"}, {100, 40, "40 100"}, {1, 1, "1 1"}};
  for (const auto& [cols, rows, size] : cases) {
    auto opts = sh("stty size");
    opts.cols = cols;
    opts.rows = rows;
    EXPECT_EQ(run(opts).output, std::string(size) + "\r\n");
  }
}

TEST_F(PtyManagerTest, stty_size_sees_the_resized_size_and_a_zero_is_refused) {
  auto channel = spawn("resized", sh("stty size; read x; stty size; read x; stty size"));
  ASSERT_TRUE(channel->wait_until(output_contains("24 80\r\n")));

  const auto refused = [](const char* size) {
    // The message gives the size as cols x rows, then the text for EINVAL.
    return "failed to resize console to " + std::string(size) + ": " + platform::os::os_error_text(EINVAL);
  };
  EXPECT_EQ(manager_.resize("resized", 0, 30).error(), refused("0x30"));
  EXPECT_EQ(manager_.resize("resized", 100, 0).error(), refused("100x0"));
  ASSERT_TRUE(write("resized", "\n").ok());
  ASSERT_TRUE(channel->wait_until([](const auto& messages) {
    const auto output = read_transcript(messages).output;
    // find and rfind differ only when "24 80" was printed twice, so the refused sizes left the
    // console as it was.
    return output.find("24 80\r\n") != output.rfind("24 80\r\n");
  })) << "a refused size must leave the console as it was";

  ASSERT_TRUE(manager_.resize("resized", 100, 30).ok());
  ASSERT_TRUE(write("resized", "\n").ok());
  // stty reads 30 rows and 100 columns after resize("resized", 100, 30).
  EXPECT_TRUE(channel->wait_until(output_contains("30 100\r\n")));
}

TEST_F(PtyManagerTest, unknown_pane_ids_are_not_found) {
  auto channel = spawn("pane", sh("read x; echo got-$x"));
  SpawnOpts failing;
  failing.shell = "/nonexistent/program";
  // A spawn that fails stores nothing under "failed".
  EXPECT_FALSE(manager_.spawn("failed", failing, std::make_shared<RecordingChannel>()).ok());

  // Ids are matched exactly: a different case, a trailing space and the empty id are all unknown.
  for (const char* pane : {"nope", "PANE", "pane ", "failed", ""}) {
    EXPECT_EQ(write(pane, "x").error(), "pane not found") << pane;
    EXPECT_EQ(manager_.resize(pane, 80, 24).error(), "pane not found") << pane;
    manager_.kill(pane);
  }
  // Killing ids that differ only in case left the stored session alone.
  EXPECT_TRUE(write("pane", "").ok());
  ASSERT_TRUE(write("pane", "1\n").ok());
  EXPECT_TRUE(channel->wait_until(output_contains("got-1")));
}

// What `env -0` printed, as a map.
std::map<std::string, std::string> printed_environment(const std::string& output) {
  std::map<std::string, std::string> env;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
    const std::string entry = output.substr(start, end - start);
    const auto equals = entry.find('=');
    // Each NUL-terminated entry is split at its first '=', so a value may itself hold '='; a later
    // entry of the same name overwrites the earlier one.
    env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return env;
}

TEST_F(PtyManagerTest, environment_reaches_the_shell) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_P", "p");
  ::unsetenv("TERM");
  ASSERT_NE(std::getenv("PATH"), nullptr);
  const std::string host_path = std::getenv("PATH");
  const struct {
    const char* row;
    std::vector<EnvMutation> env;
    std::vector<std::pair<const char*, const char*>> expected;  // nullptr: absent
  } rows[] = {
      {"fixed variables",
       {},
       {{"TERM", "xterm-256color"},
        {"COLORTERM", "truecolor"},
        {"TERM_PROGRAM", "Paneloom"},
        {"PANELOOM_P", "p"}}},
      {"reference", {EnvSet{"X", "${PANELOOM_P}:/tools"}}, {{"X", "p:/tools"}}},
      {"exact names", {EnvSet{"X", "${Paneloom_P}"}}, {{"X", "${Paneloom_P}"}}},
      {"earlier changes",
       {EnvSet{"A", "1"}, EnvUnset{"A"}, EnvSet{"B", "${A}"}},
       {{"A", nullptr}, {"B", "${A}"}}},
      {"not the fixed ones", {EnvSet{"X", "${TERM}"}}, {{"X", "${TERM}"}}},
      {"names keep their case", {EnvSet{"term", "dumb"}}, {{"term", "dumb"}, {"TERM", "xterm-256color"}}},
      {"unset of another case", {EnvUnset{"path"}}, {{"PATH", host_path.c_str()}}},
      {"unset", {EnvUnset{"PATH"}, EnvUnset{"PANELOOM_P"}}, {{"PATH", nullptr}, {"PANELOOM_P", nullptr}}},
  };
  for (const auto& row : rows) {
    SpawnOpts opts;
    opts.shell = "/usr/bin/env";
    opts.args = {"-0"};
    opts.env = row.env;
    const auto env = printed_environment(run(opts).output);
    for (const auto& [name, value] : row.expected) {
      const auto found = env.find(name);
      if (!value) {
        EXPECT_EQ(found, env.end()) << row.row << ": " << name;
      } else {
        ASSERT_NE(found, env.end()) << row.row << ": " << name;
        EXPECT_EQ(found->second, value) << row.row << ": " << name;
      }
    }
  }

  // ${PATH} expands to the host's PATH, so the child sees it with ":/x" appended.
  SpawnOpts extended = sh("printf '%s' \"$PATH\"");
  extended.env = {EnvSet{"PATH", "${PATH}:/x"}};
  EXPECT_EQ(run(extended).output, host_path + ":/x");
}

TEST_F(PtyManagerTest, program_is_not_searched_once_path_is_unset) {
  testing::TempDir dir;
  SpawnOpts opts;
  opts.shell = "env";
  opts.cwd = dir.path();
  opts.env = {EnvUnset{"PATH"}};
  const Status status = manager_.spawn("unsearched", opts, std::make_shared<RecordingChannel>());
  // With PATH unset, a bare "env" is not searched for and fails with ENOENT. The message quotes
  // the cwd in the Some("...") form shown.
  EXPECT_EQ(status.error(), "posix_spawn `env` in cwd `Some(\"" + dir.path() +
                                "\")` failed: " + platform::os::os_error_text(ENOENT));
}

TEST_F(PtyManagerTest, working_directory_falls_back_to_home_then_the_host_folder) {
  testing::TempDir asked;
  testing::TempDir home;
  testing::write_bytes(asked / "file", "");
  // pwd -P prints the physical path, so the expectations are canonical paths.
  const std::string asked_dir = std::filesystem::canonical(asked.path()).string();
  const std::string home_dir = std::filesystem::canonical(home.path()).string();
  const std::string long_dir =
      asked_dir + "/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(60, 'c');
  std::filesystem::create_directories(long_dir);
  const struct {
    std::optional<std::string> cwd;
    std::string home;
    std::string expected;
  } cases[] = {
      {asked.path(), home.path(), asked_dir},
      {"/nonexistent/folder", home.path(), home_dir},
      {"", home.path(), home_dir},
      {std::nullopt, home.path(), home_dir},
      {asked / "file", home.path(), home_dir},
      {std::nullopt, "/nonexistent/home", host_cwd()},
      {"/nonexistent/folder", "", host_cwd()},
      {long_dir, home.path(), long_dir},  // longer than Windows takes: used all the same
  };
  for (const auto& [cwd, home_value, expected] : cases) {
    auto opts = sh("pwd -P");
    opts.cwd = cwd;
    opts.env = {EnvSet{"HOME", home_value}};
    EXPECT_EQ(run(opts).output, expected + "\r\n") << cwd.value_or("null") << " / " << home_value;
  }
}

// A page loaded again spawns under the ids it had: the old session has no pane left to show it.
TEST_F(PtyManagerTest, second_spawn_replaces_the_session_and_ends_the_old_one_as_kill_does) {
  // Ignores the hangup, so only the end of the grace ends it.
  auto old_channel = spawn("pane", sh("trap '' HUP; echo \"$$ .\"; read x; exit 7"));
  ASSERT_TRUE(old_channel->wait_until(output_contains(" .")));
  const long old_shell = std::stol(read_transcript(old_channel->messages()).output);
  auto new_channel = spawn("pane", sh("read x; echo new-$x"));

  ASSERT_TRUE(write("pane", "1\n").ok());
  EXPECT_TRUE(new_channel->wait_until(output_contains("new-1")));
  ASSERT_TRUE(old_channel->wait_until(has_exited()));
  const auto old_transcript = read_transcript(old_channel->messages());
  // Exit code 1, not the script's 7: the shell never read its line and was ended by the
  // replacement.
  EXPECT_EQ(old_transcript.exit_code, 1) << "the old shell was left running";
  // Nothing typed into the new pane reached the old shell (its terminal would have echoed it).
  EXPECT_EQ(old_transcript.output.substr(old_transcript.output.find(" .")).find('1'), std::string::npos);
  EXPECT_TRUE(eventually([&] { return testing::session_members(old_shell).empty(); }));
}

TEST_F(PtyManagerTest, kill_all_ends_every_session_and_forgets_every_pane) {
  std::vector<std::shared_ptr<RecordingChannel>> channels;
  for (const char* pane : {"a", "b", "c"})
    channels.push_back(
        spawn(pane, sh(std::string(pane) == "b" ? "trap '' HUP; exec sleep 600" : "exec sleep 600")));
  manager_.kill_all();
  for (const auto& channel : channels) {
    ASSERT_TRUE(channel->wait_until(has_exited()));
    EXPECT_EQ(read_transcript(channel->messages()).exit_code, 1);
  }
  for (const char* pane : {"a", "b", "c"}) EXPECT_EQ(write(pane, "x").error(), "pane not found") << pane;
}

TEST_F(PtyManagerTest, failing_spawn_keeps_the_stored_session) {
  auto channel = spawn("pane", sh("read x; echo got-$x"));
  for (const char* shell : {"/nonexistent/program", "no-such-program-paneloom"}) {
    SpawnOpts failing;
    failing.shell = shell;
    // Failed spawns under an existing id, one by path and one by search, leave the stored session
    // reachable.
    EXPECT_FALSE(manager_.spawn("pane", failing, std::make_shared<RecordingChannel>()).ok());
  }
  ASSERT_TRUE(write("pane", "1\n").ok());
  EXPECT_TRUE(channel->wait_until(output_contains("got-1")));
}

TEST_F(PtyManagerTest, program_that_cannot_start_fails_the_spawn_at_once) {
  testing::TempDir dir;
  testing::write_bytes(dir / "not-executable", "#!/bin/sh\n");
  const struct {
    std::string shell;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"no-such-program-paneloom",
       {"a b", ""},
       "posix_spawn `no-such-program-paneloom \"a b\" \"\"` in cwd `Some(\"" + dir.path() +
           "\")` failed: " + platform::os::os_error_text(ENOENT)},
      {dir / "not-executable",
       {},
       "posix_spawn `" + (dir / "not-executable") + "` in cwd `Some(\"" + dir.path() +
           "\")` failed: " + platform::os::os_error_text(EACCES)},
      {"/bin/sh", {"-c", std::string("a\0b", 3)}, "invalid encoding for command line argument \"a\\0b\""},
  };
  for (const auto& [shell, args, error] : cases) {
    SpawnOpts opts;
    opts.shell = shell;
    opts.args = args;
    opts.cwd = dir.path();
    auto channel = std::make_shared<RecordingChannel>();
    EXPECT_EQ(manager_.spawn("never", opts, channel).error(), error);
    // The failed spawn kept no reference to the channel.
    EXPECT_EQ(channel.use_count(), 1) << "nothing may keep the channel of a failed spawn";
  }
  EXPECT_EQ(write("never", "x").error(), "pane not found");
}

TEST_F(PtyManagerTest, environment_value_with_a_nul_is_refused) {
  SpawnOpts opts = sh("true");
  opts.env = {EnvSet{"X", std::string("a\0b", 3)}};
  EXPECT_EQ(manager_.spawn("never", opts, std::make_shared<RecordingChannel>()).error(),
            "invalid encoding for environment variable \"X\"");
}

TEST_F(PtyManagerTest, environment_key_holding_an_equals_sign_is_refused_before_anything_starts) {
  SpawnOpts opts = sh("echo \"[$A]\"");
  // The valid A comes first; the whole spawn is still refused because of A=B.
  opts.env = {EnvSet{"A", "1"}, EnvSet{"A=B", "v"}};
  auto channel = std::make_shared<RecordingChannel>();
  EXPECT_EQ(manager_.spawn("never", opts, channel).error(), "invalid environment variable name: A=B");
  EXPECT_EQ(channel.use_count(), 1) << "nothing may keep the channel of a failed spawn";
}

// A pane whose program never reads its input is fed more than its console holds; the other pane's
// commands are answered and take effect while that write is still waiting.
TEST_F(PtyManagerTest, write_to_a_console_that_reads_nothing_holds_up_only_its_own_pane) {
  // raw -echo stops the terminal echoing or line-editing the input, and sleep never reads it.
  auto stuck = spawn("stuck", sh("stty raw -echo; echo ready; exec sleep 600"));
  auto other = spawn("other", sh("read x; echo got-$x; read x; stty size"));
  ASSERT_TRUE(stuck->wait_until(output_contains("ready")));

  // A 1 MiB write cannot fit in the console, so it stays pending, and the next write queues behind
  // it.
  auto big = write_async("stuck", std::string(1 << 20, 'x'));
  auto queued = write_async("stuck", "behind");

  ASSERT_TRUE(write("other", "one\n").ok());
  ASSERT_TRUE(other->wait_until(output_contains("got-one")));
  ASSERT_TRUE(manager_.resize("other", 100, 30).ok());
  ASSERT_TRUE(write("other", "\n").ok());
  ASSERT_TRUE(other->wait_until(output_contains("30 100\r\n")));

  // `sleep` reads nothing, so these cannot have been accepted.
  EXPECT_EQ(big.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(queued.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // Freeing the session does not wait on the blocked write: both are answered as cancelled.
  manager_.kill("stuck");
  ASSERT_EQ(big.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(queued.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(big.get().error(), platform::os::os_error_text(ECANCELED));
  // Both pending writes are answered with the text for ECANCELED once the session is freed.
  EXPECT_EQ(queued.get().error(), platform::os::os_error_text(ECANCELED));
  EXPECT_TRUE(stuck->wait_until(has_exited()));
}

TEST_F(PtyManagerTest, input_past_the_queue_limit_is_refused_whole_and_earlier_input_kept_in_order) {
  testing::TempDir dir;
  const std::string go = dir / "go";
  // Reads nothing until told how many bytes to take; then one more line.
  auto channel = spawn("unread", sh("stty raw -echo; echo ready; while [ ! -e '" + go +
                                    "' ]; do sleep 0.05; done; head -c \"$(cat '" + go + "')\" > '" +
                                    (dir / "received") + "'; echo done; read -r x; echo got-$x"));
  ASSERT_TRUE(channel->wait_until(output_contains("ready")));

  std::string accepted;
  std::vector<std::future<Status>> answers;
  std::optional<Status> refused;
  for (int i = 0; i < 1024 && !refused; ++i) {
    // 64 KiB of one letter plus the index, so every piece differs and the order can be checked.
    std::string piece(64 * 1024, static_cast<char>('a' + i % 26));
    piece += std::to_string(i);
    auto answer = write_async("unread", piece);
    // A ready answer is either the refusal or an immediate acceptance; one not yet ready is
    // queued, and it counts as accepted too.
    if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      Status status = answer.get();
      if (!status.ok()) {
        refused = std::move(status);
        break;
      }
    } else {
      answers.push_back(std::move(answer));
    }
    accepted += piece;
  }
  ASSERT_TRUE(refused) << accepted.size() << " bytes queued for a shell that reads nothing";
  EXPECT_EQ(refused->error(), "input queue full: the shell is not reading its input");
  // Bounded by the queue's 4 MiB and what the terminal itself holds.
  EXPECT_GE(accepted.size(), (std::size_t{4} << 20) - 2 * 64 * 1024);
  EXPECT_LE(accepted.size(), std::size_t{5} << 20);

  // Written under another name and then renamed, so the shell never reads a half-written count.
  testing::write_bytes(go + ".part", std::to_string(accepted.size()));
  std::filesystem::rename(go + ".part", go);
  ASSERT_TRUE(channel->wait_until(output_contains("done"), std::chrono::seconds(60)));
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(answer.get().ok());
  }
  // Every accepted byte reached the shell, in the order sent.
  EXPECT_TRUE(testing::read_bytes(dir / "received") == accepted) << "earlier input was lost or reordered";
  ASSERT_TRUE(write("unread", "after\n").ok()) << "the drained queue takes input again";
  EXPECT_TRUE(channel->wait_until(output_contains("got-after")));
}

// Counted by what they name, once the sessions of earlier tests have let theirs go (a hung-up
// session gets a grace): the sweeper reads /proc meanwhile.
TEST_F(PtyManagerTest, session_holds_three_descriptors_and_lets_them_all_go) {
  // Waits until the sessions of earlier tests have released their descriptors, so they are not
  // counted as this one's.
  ASSERT_TRUE(eventually([&] { return earlier_sessions_let_go(); }));
  const auto before = testing::descriptor_targets();
  auto channel = spawn("counted", sh("echo ready; exec sleep 600"));
  ASSERT_TRUE(channel->wait_until(output_contains("ready")));
  std::map<int, std::string> added;
  for (const auto& [fd, target] : testing::descriptor_targets())
    if (!target.starts_with("/proc") && (!before.contains(fd) || before.at(fd) != target)) added[fd] = target;
  std::vector<std::string> kinds;
  for (const auto& [fd, target] : added) kinds.push_back(target);
  std::sort(kinds.begin(), kinds.end());
  // The terminal's controlling side, and a notice each for its reader and its writer.
  EXPECT_EQ(kinds, (std::vector<std::string>{"/dev/ptmx", "anon_inode:[eventfd]", "anon_inode:[eventfd]"}));
  manager_.kill("counted");
  ASSERT_TRUE(channel->wait_until(has_exited()));
  EXPECT_TRUE(eventually([&] {
    const auto now = testing::descriptor_targets();
    // No added descriptor still names the same target after the session ends.
    return std::none_of(added.begin(), added.end(), [&](const auto& entry) {
      return now.contains(entry.first) && now.at(entry.first) == entry.second;
    });
  }));
}

TEST_F(PtyManagerTest, two_hundred_sessions_fit_under_a_soft_descriptor_limit_of_1024) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  // The soft limit is lowered to 1024, or to the hard limit if that is lower.
  lowered.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<std::shared_ptr<RecordingChannel>> channels;
  std::string failure;
  for (int i = 0; i < 200 && failure.empty(); ++i) {
    const std::string pane = "many-" + std::to_string(i);
    auto channel = std::make_shared<RecordingChannel>();
    if (const Status status = manager_.spawn(pane, sh("exec sleep 600"), channel); !status.ok()) {
      failure = "pane " + std::to_string(i) + ": " + status.error();
    } else {
      panes_.push_back(pane);
      channels.push_back(std::move(channel));
    }
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  // At three descriptors a session, 200 sessions take 600, which must fit under 1024.
  EXPECT_EQ(failure, "");
  for (const auto& pane : panes_) manager_.kill(pane);
  for (const auto& channel : channels) EXPECT_TRUE(channel->wait_until(has_exited()));
}

TEST_F(PtyManagerTest, input_reaches_the_console_whole_and_in_order) {
  testing::TempDir dir;
  std::vector<std::string> pieces;
  std::size_t total = 0;
  for (int i = 0; i < 40; ++i) {
    std::string piece = "<" + std::to_string(i) + ":";
    // Piece i carries i × 1500 letters plus a two-character multibyte tail, so the pieces grow to
    // about 58 KB and total is the exact byte count head -c waits for.
    piece += std::string(static_cast<std::size_t>(i) * 1500, static_cast<char>('a' + i % 26));
    piece += "é漢>";
    total += piece.size();
    pieces.push_back(std::move(piece));
  }
  auto channel = spawn("input", sh("stty raw -echo; echo ready; head -c " + std::to_string(total) + " > '" +
                                   (dir / "received") + "'; echo done"));
  ASSERT_TRUE(channel->wait_until(output_contains("ready")));
  std::vector<std::future<Status>> answers;
  // All writes are issued before any answer is awaited, so queued writes must keep their order.
  for (const auto& piece : pieces) answers.push_back(write_async("input", piece));
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(answer.get().ok());
  }
  ASSERT_TRUE(channel->wait_until(output_contains("done")));
  std::string expected;
  for (const auto& piece : pieces) expected += piece;
  EXPECT_TRUE(testing::read_bytes(dir / "received") == expected) << "the console received other bytes";
}

TEST_F(PtyManagerTest, refusing_channel_ends_the_pump_and_both_threads_let_go) {
  auto channel = std::make_shared<RecordingChannel>();
  // A closed channel refuses every send, so the pump's first send ends it.
  channel->close();
  ASSERT_TRUE(manager_.spawn("gone", sh("exec yes"), channel).ok());
  manager_.kill("gone");
  EXPECT_TRUE(eventually([&] { return channel.use_count() == 1; }));
  // Nothing was recorded, not even an exit.
  EXPECT_TRUE(channel->messages().empty());
}

// Bytes a process has written so far, from /proc.
long written_bytes(long pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  // /proc/<pid>/io holds key-value pairs; returns -1 when the file cannot be read, for example
  // once the process is gone.
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

TEST_F(PtyManagerTest, slow_channel_holds_a_flood_back) {
  // The first message passes; the second send blocks until the page catches up.
  auto channel = std::make_shared<testing::RecordingChannel>(testing::RecordingChannel::Gate{1}, 7);
  panes_.push_back("flood");
  ASSERT_TRUE(manager_.spawn("flood", sh("echo $$; exec yes"), channel).ok());
  // started() reaching 2 means the second send has begun and is blocked.
  ASSERT_TRUE(eventually([&] { return channel->started() >= 2; }));
  long pid = 0;
  // The first message carries the pid from `echo $$`.
  std::istringstream(read_transcript(channel->messages()).output) >> pid;
  ASSERT_GT(pid, 0);

  // With the pump waiting on the page, `yes` fills the terminal and stops: nothing is buffered.
  long held_at = -1;
  ASSERT_TRUE(eventually(
      [&] {
        const long before = written_bytes(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held_at = written_bytes(pid);
        // wchar unchanged over 200ms means `yes` is blocked on a full terminal; a read of -1 never
        // counts as held.
        return before >= 0 && before == held_at;
      },
      std::chrono::seconds(20)));
  // The pump starts no third send while the second is blocked.
  EXPECT_EQ(channel->started(), 2u) << "no send may start while one is blocked";

  // Opening the gate lets the blocked send finish, and the flood resumes.
  channel->open();
  EXPECT_TRUE(eventually([&] { return written_bytes(pid) > held_at; }))
      << "the flood goes on once the page catches up";
  manager_.kill("flood");
}

}  // namespace
}  // namespace paneloom::pty

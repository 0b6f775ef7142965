// The PTY manager and its session threads on the Windows pseudo-console, with the console test child.
#include <gtest/gtest.h>

#include "console_child.h"
#include "environment_guard.h"
#include "pty_manager_fixture.h"
#include "pty_test_support.h"

namespace paneloom::pty {
namespace {

using testing::console_child_path;
using testing::has_exited;
using testing::output_contains;
using testing::read_transcript;
using testing::RecordingChannel;

// Each step string goes to the console child as one argument, in order; the CreateProcessW error
// checked further down shows the command line as the shell followed by these steps.
SpawnOpts child(std::vector<std::string> steps) {
  SpawnOpts opts;
  opts.shell = console_child_path();
  opts.args = std::move(steps);
  // Wide enough that no line of these tests wraps.
  opts.cols = 250;
  return opts;
}

// Tests spawn through the fixture's manager_. This class only hides the fixture's write so that
// each call passes a 30-second wait.
class Win32PtyManagerTest : public testing::PtyManagerFixture {
 protected:
  // A console child starts slowly under Wine.
  Status write(const std::string& pane, std::string data) {
    return PtyManagerFixture::write(pane, std::move(data), std::chrono::seconds(30));
  }
};

TEST_F(Win32PtyManagerTest, output_and_the_exit_code_reach_the_channel) {
  // The child prints one line and then exits with 7. The transcript must hold exactly one exit
  // message carrying 7, so no second exit report follows the first.
  auto channel = spawn("p", child({"print", "hello from the pane", "exit", "7"}));
  ASSERT_TRUE(channel->wait_until(output_contains("hello from the pane"), std::chrono::seconds(30)));
  ASSERT_TRUE(channel->wait_until(has_exited(), std::chrono::seconds(30)));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_EQ(transcript.exit_messages, 1);
  EXPECT_EQ(transcript.exit_code, 7);
}

// The child's exit codes are unsigned 32-bit, and the channel reports them as signed. 4294967295
// is 0xFFFFFFFF, which reads as -1. 0xC000013A is 3221225786, and 3221225786 - 2^32 = -1073741510.
TEST_F(Win32PtyManagerTest, exit_codes_from_0x80000000_up_arrive_negative) {
  auto all_bits = spawn("all", child({"exit", "4294967295"}));
  auto interrupted = spawn("ctrl-c", child({"exit", std::to_string(0xC000013Au)}));
  ASSERT_TRUE(all_bits->wait_until(has_exited(), std::chrono::seconds(30)));
  ASSERT_TRUE(interrupted->wait_until(has_exited(), std::chrono::seconds(30)));
  EXPECT_EQ(read_transcript(all_bits->messages()).exit_code, -1);
  EXPECT_EQ(read_transcript(interrupted->messages()).exit_code, -1073741510);
}

TEST_F(Win32PtyManagerTest, typed_input_reaches_the_shell_and_kill_reports_exit_code_1) {
  auto channel = spawn("p", child({"echo", "wait"}));
  ASSERT_TRUE(write("p", "typed text\r").ok());
  ASSERT_TRUE(channel->wait_until(output_contains("[got:typed text]"), std::chrono::seconds(30)));
  // kill ends the pane with exit code 1. Afterwards the test's own pointer must become the
  // channel's only owner. A late write must then find no pane, which shows that kill removed the
  // session.
  manager_.kill("p");
  ASSERT_TRUE(channel->wait_until(has_exited(), std::chrono::seconds(30)));
  EXPECT_EQ(read_transcript(channel->messages()).exit_code, 1);
  // The pump ends too, once the closed console's output has ended.
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }, std::chrono::seconds(30)));
  EXPECT_EQ(write("p", "late").error(), "pane not found");
}

TEST_F(Win32PtyManagerTest, a_burst_arrives_in_chunks_of_at_most_8192_bytes) {
  // A 20000-byte burst cannot fit in two chunks of 8192 (16384 bytes), so at least three reads
  // carry it. The size check is only a lower bound, and each chunk must be non-empty and within
  // the limit.
  auto channel = spawn("p", child({"burst", "20000", "wait"}));
  ASSERT_TRUE(channel->wait_until(output_contains("#END"), std::chrono::seconds(30)));
  const auto transcript = read_transcript(channel->messages());
  EXPECT_GE(transcript.output.size(), 20000u);
  EXPECT_GE(transcript.chunk_sizes.size(), 3u);
  for (const auto size : transcript.chunk_sizes) {
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 8192u);
  }
}

TEST_F(Win32PtyManagerTest, kill_returns_while_the_page_holds_the_output_back) {
  auto channel = std::make_shared<testing::RecordingChannel>(testing::RecordingChannel::Gate{1}, 7);
  // The gated channel holds the pump inside a send while the 3000000-byte burst backs up in the
  // console. Waiting for started() to reach 2 makes sure the hold is in place before kill.
  ASSERT_TRUE(manager_.spawn("p", child({"burst", "3000000", "wait"}), channel).ok());
  // The pump waits in its second send, so the console's output backs up behind it.
  ASSERT_TRUE(testing::eventually([&] { return channel->started() >= 2; }, std::chrono::seconds(30)));
  // kill runs on its own thread, so a kill that blocked behind the held pump shows up as a timeout
  // instead of hanging the test.
  auto killed = std::async(std::launch::async, [&] { manager_.kill("p"); });
  EXPECT_EQ(killed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // The gate opens only after kill had its chance to return, so the pump can drain and finish.
  // Waiting on the future again covers the case where the 30-second check failed.
  channel->open();
  killed.wait();
  // Draining up to 3000000 bytes through the pump may take longer, hence the 60-second waits for
  // the exit report and for the manager to let go of the channel.
  EXPECT_TRUE(channel->wait_until(has_exited(), std::chrono::seconds(60)));
  EXPECT_TRUE(testing::eventually([&] { return channel.use_count() == 1; }, std::chrono::seconds(60)));
}

TEST_F(Win32PtyManagerTest, the_terminal_variables_and_the_panes_changes_reach_the_shell) {
  auto opts = child({"env", "TERM", "env", "COLORTERM", "env", "TERM_PROGRAM", "env", "PANELOOM_X", "names",
                     "term", "print", "#done"});
  // Names match without regard to case: "term" takes TERM's place and its spelling.
  opts.env = {EnvSet{"term", "dumb"}, EnvSet{"PANELOOM_X", "${PANELOOM_HOST}/x"}};
  // PANELOOM_HOST is set in this process before the spawn, because ${PANELOOM_HOST} in PANELOOM_X
  // is expanded from it: h followed by /x gives h/x.
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_HOST", "h");
  auto channel = spawn("p", std::move(opts));
  ASSERT_TRUE(channel->wait_until(output_contains("#done"), std::chrono::seconds(30)));
  const std::string output = read_transcript(channel->messages()).output;
  // COLORTERM and TERM_PROGRAM are not in opts.env, so their values come from the manager itself.
  // TERM shows the pane's dumb.
  for (const char* expected : {"[TERM=dumb]", "[COLORTERM=truecolor]", "[TERM_PROGRAM=Paneloom]",
                               "[PANELOOM_X=h/x]", "term|TERM_PROGRAM|"})
    EXPECT_NE(output.find(expected), std::string::npos) << expected << " in " << output;
}

TEST_F(Win32PtyManagerTest, resize_answers_with_the_consoles_text_and_unknown_panes_are_not_found) {
  spawn("p", child({"wait"}));
  const Status resized = manager_.resize("p", 100, 30);
  // Under Wine the console cannot be resized; a system that can answers success.
  if (!resized.ok()) {
    EXPECT_EQ(resized.error().rfind("failed to resize console to 100x30: HRESULT: -", 0), 0u)
        << resized.error();
  }
  // Pane names are matched case-sensitively: p is running, yet P is not found.
  EXPECT_EQ(manager_.resize("P", 100, 30).error(), "pane not found");
  // kill has no result to check; an unknown name must simply let it return.
  manager_.kill("unknown");
}

TEST_F(Win32PtyManagerTest, a_shell_named_without_folder_or_extension_is_found_along_the_panes_path) {
  // The child's folder is second in PATH, after a folder that does not exist, so the search must
  // move past the first entry. PATHEXT supplies the .EXE that the bare name lacks.
  const std::string folder = std::filesystem::path(console_child_path()).parent_path().string();
  auto opts = child({"print", "found", "exit", "0"});
  opts.shell = "paneloom_console_child";
  opts.env = {EnvSet{"PATH", "C:\\nowhere;" + folder}, EnvSet{"PATHEXT", ".COM;.EXE"}};
  auto channel = spawn("p", opts);
  EXPECT_TRUE(channel->wait_until(output_contains("found"), std::chrono::seconds(30)));

  // Without PATH the name is used as it is, and names no file.
  opts.env = {EnvUnset{"path"}};
  // opts keeps its steps from above with only env replaced. Unsetting path in lower case removes
  // PATH, so no search happens and CreateProcessW gets the bare name and fails.
  const Status unsearched = manager_.spawn("q", std::move(opts), std::make_shared<RecordingChannel>(98));
  ASSERT_FALSE(unsearched.ok());
  EXPECT_EQ(
      unsearched.error().rfind("CreateProcessW `paneloom_console_child print found exit 0` in cwd `", 0), 0u)
      << unsearched.error();
}

TEST_F(Win32PtyManagerTest, a_failed_spawn_keeps_the_stored_session) {
  auto channel = spawn("p", child({"echo", "wait"}));
  SpawnOpts missing;
  missing.shell = "paneloom-no-such-program";
  // The second spawn under the name p fails to start its program. The session already stored under
  // p must stay in place: a write still reaches it and its reply arrives.
  const Status failed = manager_.spawn("p", std::move(missing), std::make_shared<RecordingChannel>(99));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().rfind("CreateProcessW `paneloom-no-such-program` in cwd `", 0), 0u)
      << failed.error();
  ASSERT_TRUE(write("p", "still here\r").ok());
  EXPECT_TRUE(channel->wait_until(output_contains("[got:still here]"), std::chrono::seconds(30)));
}

TEST_F(Win32PtyManagerTest, an_environment_key_holding_an_equals_sign_is_refused_before_anything_starts) {
  // Beside A it would put a second A into the shell's block.
  auto opts = child({"env", "A", "exit", "0"});
  // A=1 is valid and comes first, yet the whole spawn is refused with the bad name in the error;
  // it does not start with only the good entry.
  opts.env = {EnvSet{"A", "1"}, EnvSet{"A=B", "v"}};
  auto channel = std::make_shared<RecordingChannel>(97);
  EXPECT_EQ(manager_.spawn("never", std::move(opts), channel).error(),
            "invalid environment variable name: A=B");
  EXPECT_EQ(channel.use_count(), 1) << "nothing may keep the channel of a failed spawn";
}

}  // namespace
}  // namespace paneloom::pty

/*
 * Tests the Linux pseudo-terminal layer end to end by running /bin/sh commands in a console from
 * open_console. start opens the pair, clones a reader, spawns through the shell side, and returns
 * the console, reader and process. If any step fails, all three are left empty, so each test
 * asserts on process first. read_until and read_to_end gather output, while stat_fields,
 * status_line and usable_signals inspect the shell through /proc. The tests cover session and
 * terminal ownership, inherited signals and descriptors, line editing, resize, end of output,
 * timed reads, killing and reaping, cancelled writes, descriptor limits, helper-only variables and
 * signals to session members.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>

#include "child_process.h"
#include "platform/os/os_error.h"
#include "platform/os/posix_helper_environment.h"
#include "platform/pty/linux_session.h"
#include "platform/pty/pseudo_terminal.h"
#include "pty/pty_test_support.h"
#include "raised_descriptor_limit.h"

namespace paneloom::platform::pty {
namespace {

struct Started {
  std::unique_ptr<Console> console;
  std::unique_ptr<OutputReader> reader;
  std::unique_ptr<ShellProcess> process;
};

// Failures are recorded with EXPECT instead of ASSERT so that start can still return. The test
// then stops at its own check on process.
Started start(const std::vector<std::string>& argv, ConsoleSize size = {}) {
  Started started;
  auto pair = open_console(size);
  EXPECT_TRUE(pair.ok()) << pair.error();
  if (!pair) return started;
  Command command(argv.front());
  for (std::size_t i = 1; i < argv.size(); ++i) command.arg(argv[i]);
  auto reader = pair.value().console->clone_reader();
  EXPECT_TRUE(reader.ok());
  auto process = pair.value().shell_side->spawn(command);
  EXPECT_TRUE(process.ok()) << process.error();
  // On failure the whole pair is dropped with pair.
  if (!reader || !process) return started;
  // Only the console is kept from the pair. The shell side is released when pair goes out of scope
  // after the spawn.
  started.console = std::move(pair.value().console);
  started.reader = std::move(reader).value();
  started.process = std::move(process).value();
  return started;
}

/** Reads until `done` holds for what was read, or the output ends. */
std::string read_until(OutputReader& reader, const std::function<bool(const std::string&)>& done) {
  std::string output;
  std::uint8_t buffer[4096];
  // done is checked before each read, so a condition that already holds costs no read. A read
  // error or a read of zero bytes ends the loop with what has been gathered so far.
  while (!done(output)) {
    auto n = reader.read(buffer);
    if (!n || n.value() == 0) break;
    output.append(reinterpret_cast<const char*>(buffer), n.value());
  }
  return output;
}

std::string read_to_end(OutputReader& reader) {
  // A predicate that never holds makes read_until run until the reader reports the end.
  return read_until(reader, [](const std::string&) { return false; });
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Fields of /proc/<pid>/stat after the command name: state, ppid, pgrp, session, tty_nr, tpgid.
std::vector<long> stat_fields(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name is in parentheses and may contain spaces or ')'. Parsing therefore starts two
  // characters past the last ')'. For "42 (sh) S 1 42 42", the rest is "S 1 42 42".
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string state;
  rest >> state;
  std::vector<long> fields;
  long value;
  // state is read and dropped, leaving ppid, pgrp, session, tty_nr and tpgid at indexes 0 to 4.
  for (int i = 0; i < 5 && rest >> value; ++i) fields.push_back(value);
  return fields;
}

// The signals in a /proc signal-set line that a program may use: glibc keeps 32 and 33 for itself.
std::uint64_t usable_signals(const std::string& hex_set) {
  std::uint64_t set = std::stoull(hex_set, nullptr, 16);
  // The mask sets bit n-1 for signal n. With SIGRTMIN at 34, signals 32 and 33 clear bits 31 and
  // 32.
  for (int reserved = 32; reserved < SIGRTMIN; ++reserved) set &= ~(std::uint64_t{1} << (reserved - 1));
  return set;
}

std::string status_line(long pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

TEST(PosixPty, shell_leads_a_new_session_with_the_terminal_as_controlling_terminal) {
  // The shell prints ttys only if all three standard streams are terminals, then prints its pid.
  // It then execs sleep, so the pid it reported stays the same.
  auto shell =
      start({"/bin/sh", "-c", "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo ttys; echo $$; exec sleep 600"});
  ASSERT_TRUE(shell.process);
  // Reading waits for two distinct newlines, so both lines have arrived.
  const std::string output = read_until(*shell.reader, [](const std::string& out) {
    return contains(out, "\n") && out.find('\n') != out.rfind('\n');
  });
  EXPECT_TRUE(contains(output, "ttys\r\n")) << output;
  const long pid = static_cast<long>(*shell.process->process_id());
  const auto fields = stat_fields(pid);
  // Index 1 is pgrp, 2 is session, 3 is tty_nr and 4 is tpgid. The shell must lead its group and
  // session, have a controlling terminal and own its foreground group.
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[1], pid) << "process group";
  EXPECT_EQ(fields[2], pid) << "session";
  EXPECT_NE(fields[3], 0) << "controlling terminal";
  EXPECT_EQ(fields[4], pid) << "foreground group of the terminal";
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
  // A shell ended by the killer reports 1 from wait.
  EXPECT_EQ(shell.process->wait().value(), 1u);
}

TEST(PosixPty, shell_gets_default_signals_and_no_stray_descriptors) {
  // The host ignores, blocks and opens things its shells must not inherit.
  struct sigaction ignore {};
  // SIGINT is ignored, SIGUSR1 is blocked on this thread, and a descriptor is opened just before
  // start. Each is undone right after start, so only the spawn sees them.
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGINT, &ignore, &previous);
  sigset_t blocked;
  sigset_t old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
  const int stray = ::dup(1);  // without close-on-exec

  auto shell = start({"/bin/sh", "-c", "ls /proc/$$/fd; echo listed; exec sleep 600"});

  ::close(stray);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGINT, &previous, nullptr);
  ASSERT_TRUE(shell.process);
  const std::string output =
      read_until(*shell.reader, [](const std::string& out) { return contains(out, "listed"); });
  std::istringstream listed(output);
  std::vector<std::string> fds;
  // The descriptor numbers are the words before "listed". ls runs as a child but lists the shell's
  // own descriptors.
  for (std::string fd; listed >> fd && fd != "listed";) fds.push_back(fd);
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"})) << output;

  const long pid = static_cast<long>(*shell.process->process_id());
  // The test waits until exec has made the shell sleep, so the masks read are the ones sleep
  // inherited.
  ASSERT_TRUE(testing::eventually([&] { return contains(status_line(pid, "Name"), "sleep"); }));
  // The glibc-reserved signals are removed first, so zero means no usable signal is ignored or
  // blocked.
  EXPECT_EQ(usable_signals(status_line(pid, "SigIgn")), 0u) << status_line(pid, "SigIgn");
  EXPECT_EQ(usable_signals(status_line(pid, "SigBlk")), 0u) << status_line(pid, "SigBlk");
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
  EXPECT_EQ(shell.process->wait().value(), 1u);
}

// The terminal's own line editing, as `read` and password prompts get it: an erase takes back a
// whole character, however many bytes it has.
TEST(PosixPty, line_editing_erases_a_whole_utf8_character) {
  struct Case {
    std::string typed;
    std::string line_bytes;
  };
  // 0x7F is the erase key, and line_bytes is od's hex with spaces and newlines removed. In the
  // first case, a, a two-byte character and x are typed with one erase between. Both bytes go,
  // leaving 61 78.
  const Case cases[] = {
      {"a\xC3\xA9\x7Fx\r", "6178"},                  // é: two bytes
      {"\xE4\xB8\xAD\xE6\x96\x87\x7F\r", "e4b8ad"},  // 中文: three bytes each
      {"\xF0\x9F\x98\x80\x7F\x7Fz\r", "7a"},         // an emoji (four bytes), then erase on empty
  };
  for (const auto& [typed, line_bytes] : cases) {
    auto shell =
        start({"/bin/sh", "-c",
               "echo ready; read line; printf %s \"$line\" | od -An -tx1 | tr -d ' \\n'; echo ' end'"});
    ASSERT_TRUE(shell.process);
    auto writer = shell.console->take_writer();
    ASSERT_TRUE(writer.ok());
    // The shell must have said ready before the keystrokes are written.
    read_until(*shell.reader, [](const std::string& out) { return contains(out, "ready\r\n"); });
    ASSERT_TRUE(writer.value()->write_all(typed).ok());
    const std::string output = read_to_end(*shell.reader);
    // The answer is matched after a CR LF, so the echoed typing before it does not interfere.
    EXPECT_TRUE(contains(output, "\r\n" + line_bytes + " end\r\n")) << ::testing::PrintToString(output);
    EXPECT_EQ(shell.process->wait().value(), 0u);
  }
}

TEST(PosixPty, writer_is_taken_once) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  EXPECT_TRUE(pair.value().console->take_writer().ok());
  // Every later call fails with the same text, not just the second.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(pair.value().console->take_writer().error(), "writer already taken");
}

TEST(PosixPty, resize_refuses_a_zero_and_keeps_the_size) {
  auto pair = open_console({30, 100});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Console& console = *pair.value().console;
  EXPECT_EQ(console.size().cols, 100);
  const std::string invalid = platform::os::os_error_text(EINVAL);
  // Sizes are given as rows then columns, and the error shows columns x rows: {0, 10} is 0 rows
  // and 10 columns, so the text says 10x0. A refused resize leaves the size at 30 by 100.
  EXPECT_EQ(console.resize({0, 10}).error(), "failed to resize console to 10x0: " + invalid);
  EXPECT_EQ(console.resize({10, 0}).error(), "failed to resize console to 0x10: " + invalid);
  EXPECT_EQ(console.size().rows, 30);
  EXPECT_EQ(console.size().cols, 100);
  ASSERT_TRUE(console.resize({40, 120}).ok());
  EXPECT_EQ(console.size().rows, 40);
  EXPECT_EQ(console.size().cols, 120);
}

TEST(PosixPty, output_ends_once_the_shell_and_its_children_are_gone) {
  auto shell = start({"/bin/sh", "-c", "printf 'one\\ntwo'"});
  ASSERT_TRUE(shell.process);
  // printf's bare newline comes out as CR LF through terminal output processing. The read ends
  // after the final "two", which has no newline.
  EXPECT_EQ(read_to_end(*shell.reader), "one\r\ntwo");
  EXPECT_EQ(shell.process->wait().value(), 0u);
}

TEST(PosixPty, output_ends_after_the_console_is_released_even_while_the_terminal_stays_open) {
  // sleep ignores the hangup and keeps the terminal open for ten minutes.
  auto shell = start({"/bin/sh", "-c", "trap '' HUP; echo held; exec sleep 600"});
  ASSERT_TRUE(shell.process);
  auto killer = shell.process->clone_killer();
  EXPECT_EQ(read_until(*shell.reader, [](const std::string& out) { return contains(out, "held\r\n"); }),
            "held\r\n");

  // Releasing the console must end the reader even though sleep still holds the terminal's shell
  // side open.
  shell.console.reset();
  // The read runs on another thread so the test can bound the wait at ten seconds.
  auto rest = std::async(std::launch::async, [&] { return read_to_end(*shell.reader); });
  const bool ended = rest.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  (void)killer->kill();  // lets a reader that did not end go
  EXPECT_TRUE(ended) << "the reader went on waiting for a released console";
  // Nothing was written after held, so the rest is empty.
  EXPECT_EQ(rest.get(), "");
  EXPECT_EQ(shell.process->wait().value(), 1u);
}

TEST(PosixPty, read_within_gives_up_when_nothing_comes_and_reads_what_is_there) {
  auto shell = start({"/bin/sh", "-c", "echo ready; read line; echo \"got $line\"; exec sleep 600"});
  ASSERT_TRUE(shell.process);
  auto killer = shell.process->clone_killer();
  EXPECT_EQ(read_until(*shell.reader, [](const std::string& out) { return contains(out, "ready\r\n"); }),
            "ready\r\n");

  std::uint8_t buffer[64];
  // A 20 ms wait with nothing pending returns 0 bytes, not an error.
  auto nothing = shell.reader->read_within(buffer, std::chrono::milliseconds(20));
  ASSERT_TRUE(nothing.ok()) << nothing.error();
  EXPECT_EQ(nothing.value(), 0u);

  auto writer = shell.console->take_writer();
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer.value()->write_all("x\n").ok());
  // The echo of the line and the answer: given in time, however the terminal splits them.
  std::string output;
  while (!contains(output, "got x\r\n")) {
    auto more = shell.reader->read_within(buffer, std::chrono::seconds(30));
    ASSERT_TRUE(more.ok()) << more.error();
    ASSERT_NE(more.value(), 0u) << "nothing came within 30 s after " << output;
    output.append(reinterpret_cast<const char*>(buffer), more.value());
  }
  // The terminal echoes x first, then the shell's answer follows.
  EXPECT_EQ(output, "x\r\ngot x\r\n");
  (void)killer->kill();
  EXPECT_EQ(shell.process->wait().value(), 1u);
}

// The shell stays unreaped while a killer may still need its session id: no other process can
// have been given that id, so what the session left is found and ended.
TEST(PosixPty, killer_ends_what_the_session_left_after_the_shell_exited_on_its_own) {
  // The job catches the hangup and goes on: it is ended once the grace is over.
  // The shell waits for the trap to be set: its exit hangs the job up.
  auto shell =
      start({"/bin/sh", "-c",
             "d=$(mktemp -d); (trap : HUP; : >\"$d/set\"; while :; do sleep 1; done) & "
             "while [ ! -e \"$d/set\" ]; do sleep 0.01; done; rm -r \"$d\"; echo \"left $!\"; exit 4"});
  ASSERT_TRUE(shell.process);
  auto killer = shell.process->clone_killer();
  const std::string said =
      read_until(*shell.reader, [](const std::string& out) { return contains(out, "\r\n"); });
  // The background job's pid is parsed from "left N", the only line the shell prints.
  const long left = std::stol(said.substr(said.find("left ") + 5));
  // wait gives the shell's own code 4 while the job it left keeps running.
  EXPECT_EQ(shell.process->wait().value(), 4u);
  ASSERT_TRUE(testing::process_alive(left));
  // The killer must still reach the leftover job through the session after the shell has exited.
  EXPECT_TRUE(killer->kill().ok());
  const bool ended = testing::eventually([&] { return !testing::process_alive(left); });
  // If the killer did not end the job, it is killed directly so that nothing outlives the test.
  if (!ended) ::kill(static_cast<pid_t>(left), SIGKILL);
  EXPECT_TRUE(ended) << "the session's sleep was left running";
  EXPECT_TRUE(killer->kill().ok()) << "a second kill changes nothing";
}

TEST(PosixPty, killer_hangs_up_the_shell_which_may_answer_and_still_reports_1) {
  // The shell waits in its own `wait`, which a trapped signal interrupts at once; a foreground child
  // caught between fork and exec would lose the hang-up and hold the trap back past the grace.
  auto shell = start({"/bin/sh", "-c", "trap 'echo hung up; exit 0' HUP; sleep 600 & echo ready; wait"});
  ASSERT_TRUE(shell.process);
  read_until(*shell.reader, [](const std::string& out) { return contains(out, "ready\r\n"); });
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
  EXPECT_TRUE(contains(
      read_until(*shell.reader, [](const std::string& out) { return contains(out, "hung up"); }), "hung up"));
  EXPECT_EQ(shell.process->wait().value(), 1u);
}

TEST(PosixPty, process_released_unwaited_is_ended_and_reaped) {
  auto shell = start({"sleep", "600"});
  ASSERT_TRUE(shell.process);
  const long pid = static_cast<long>(*shell.process->process_id());
  ASSERT_TRUE(testing::process_listed(pid));
  // Dropping the process without calling wait must both end it and reap it, so its pid is no
  // longer listed.
  shell.process.reset();
  EXPECT_FALSE(testing::process_listed(pid));
}

TEST(PosixPty, writer_waits_for_room_and_is_cancelled_promptly) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Command command("/bin/sh");
  command.arg("-c");
  // sleep never reads its input, so the 1 MiB write below fills the terminal's input queue and has
  // to wait.
  command.arg("stty raw -echo; echo ready; exec sleep 600");
  auto reader = pair.value().console->clone_reader();
  auto writer = pair.value().console->take_writer();
  auto process = pair.value().shell_side->spawn(command);
  ASSERT_TRUE(reader.ok() && writer.ok() && process.ok());
  read_until(*reader.value(), [](const std::string& out) { return contains(out, "ready"); });

  InputWriter& input = *writer.value();
  auto blocked = std::async(std::launch::async, [&] { return input.write_all(std::string(1 << 20, 'x')); });
  // A zero wait checks that the write is still pending right after it starts.
  EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  input.cancel();
  ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The blocked write ends with ECANCELED's text, and later writes on the cancelled writer fail
  // the same way.
  EXPECT_EQ(blocked.get().error(), platform::os::os_error_text(ECANCELED));
  EXPECT_EQ(input.write_all("more").error(), platform::os::os_error_text(ECANCELED));
  ASSERT_TRUE(process.value()->clone_killer()->kill().ok());
  EXPECT_EQ(process.value()->wait().value(), 1u);
}

// In a child, so that the suite keeps its own limit: the host raises its soft limit at start.
TEST(PosixPty, shell_starts_with_the_soft_descriptor_limit_the_host_started_with) {
  const std::string answer = testing::run_in_child([] {
    // The shell's report is taken after the soft limit has been raised from 64, and the child's
    // answer carries any refusal or missing shell into the comparison below.
    if (const auto refused = testing::raise_descriptor_limit_from(64)) return *refused;
    auto shell = start({"/bin/sh", "-c", "echo \"soft $(ulimit -Sn) hard $(ulimit -Hn)\""});
    if (!shell.process) return std::string("no shell");
    std::string said = read_to_end(*shell.reader);
    (void)shell.process->wait();
    rlimit host{};
    ::getrlimit(RLIMIT_NOFILE, &host);
    return said + "host " + std::to_string(host.rlim_cur) + " of " + std::to_string(host.rlim_max);
  });
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const std::string hard = std::to_string(limit.rlim_max);
  // The shell must start with soft limit 64 and the hard limit, while the host itself runs with
  // its soft limit raised to the hard one.
  EXPECT_EQ(answer, "soft 64 hard " + hard + "\r\nhost " + hard + " of " + hard);
}

// The web engine's tuning stays in the host's environment for every web process it starts.
TEST(ShellEnvironment, a_variable_set_for_helper_processes_never_reaches_a_shell) {
  const std::string answer = testing::run_in_child([] {
    ::setenv("PANELOOM_USER_GAVE", "mine", 1);
    // The helper value for a name the user already set must not replace the user's value in this
    // process.
    platform::os::set_for_helper_processes("PANELOOM_HELPER_ONLY", "1");
    platform::os::set_for_helper_processes("PANELOOM_USER_GAVE", "theirs");
    std::string seen =
        std::string(std::getenv("PANELOOM_HELPER_ONLY")) + " " + std::getenv("PANELOOM_USER_GAVE");
    const auto host = host_environment();
    const auto base = base_environment();
    // Neither the host environment nor the base environment may list the helper-only name.
    seen +=
        host.contains("PANELOOM_HELPER_ONLY") || base.contains("PANELOOM_HELPER_ONLY") ? " shown" : " hidden";
    seen += " " + base.at("PANELOOM_USER_GAVE");
    auto shell = start({"/bin/sh", "-c", "echo \"[${PANELOOM_HELPER_ONLY-none}]\""});
    if (!shell.process) return std::string("no shell");
    seen += " " + read_to_end(*shell.reader);
    (void)shell.process->wait();
    return seen;
  });
  // The process sees 1 and mine, the name stays hidden, the base keeps mine, and the shell finds
  // the variable unset.
  EXPECT_EQ(answer, "1 mine hidden mine [none]\r\n");
}

// What a number that once named a group of the session may name by now: a group of another session.
TEST(PosixSession, a_signal_reaches_only_a_process_checked_to_be_in_the_session_and_group) {
  auto shell = start({"/bin/sh", "-c", "echo ready; exec sleep 600"});
  ASSERT_TRUE(shell.process);
  read_until(*shell.reader, [](const std::string& out) { return contains(out, "ready"); });
  const auto session = static_cast<pid_t>(*shell.process->process_id());
  // The forked process moves into its own group, but it stays in the test's session, outside the
  // shell's.
  const pid_t outsider = ::fork();
  if (outsider == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(outsider, 0);
  ::setpgid(outsider, outsider);

  // Each mismatch of pid, session or group must refuse and send nothing. The outsider's survival
  // below shows that no SIGKILL went out.
  EXPECT_FALSE(signal_member(outsider, session, outsider, SIGKILL)) << "a group outside the session";
  EXPECT_FALSE(signal_member(outsider, session, std::nullopt, SIGKILL)) << "a process outside the session";
  EXPECT_FALSE(signal_member(outsider, ::getsid(outsider), session, SIGKILL)) << "another group";
  EXPECT_TRUE(testing::process_alive(outsider));

  // One pass lists both sessions.
  const auto members = list_session_members({session, ::getsid(outsider)});
  ASSERT_EQ(members.count(session), 1u);
  EXPECT_EQ(members.at(session).size(), 1u);
  ASSERT_EQ(members.count(::getsid(outsider)), 1u);
  EXPECT_TRUE(std::any_of(members.at(::getsid(outsider)).begin(), members.at(::getsid(outsider)).end(),
                          [&](const SessionMember& member) { return member.pid == outsider; }));

  EXPECT_TRUE(signal_member(session, session, session, SIGKILL));
  // The shell matches its own session and group, so the signal lands. wait reports 128 plus 9,
  // which is 137.
  EXPECT_EQ(shell.process->wait().value(), 128u + SIGKILL);
  ::kill(outsider, SIGKILL);
  ::waitpid(outsider, nullptr, 0);
}

TEST(PosixPty, a_write_to_a_terminal_whose_shell_has_gone_fails_at_once) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  auto reader = pair.value().console->clone_reader();
  auto writer = pair.value().console->take_writer();
  auto process = pair.value().shell_side->spawn(Command("/bin/true"));
  ASSERT_TRUE(reader.ok() && writer.ok() && process.ok());
  // The shell side is dropped before reading, so the reader can end once /bin/true has exited.
  pair.value().shell_side.reset();
  EXPECT_EQ(process.value()->wait().value(), 0u);
  read_to_end(*reader.value());  // the shell's side is closed once this ends

  // More than the terminal holds, so the write has to wait for room that never comes.
  InputWriter& input = *writer.value();
  std::string lines;
  // 8000 lines of 9 bytes each come to 72,000 bytes.
  for (int i = 0; i < 8000; ++i) lines += "echo one\r";
  auto written = std::async(std::launch::async, [&] { return input.write_all(lines); });
  const bool answered = written.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  input.cancel();  // lets a write that did not end go
  EXPECT_TRUE(answered) << "the write went on waiting for a terminal nobody holds";
  // The write must fail with EIO's text instead of waiting for room.
  EXPECT_EQ(written.get().error(), platform::os::os_error_text(EIO));
}

}  // namespace
}  // namespace paneloom::platform::pty

/*
 * Runs real programs in a Windows pseudo console. start() opens a console, clones its reader,
 * takes its writer and spawns a command, returning all four in Started. The console_child test
 * program follows the steps passed as its arguments: it prints, echoes input, reports arguments,
 * variables or its folder, waits, or exits with a code. read_until gathers output until a
 * predicate holds, and visible() strips escape sequences so text can be searched. Tests whose
 * child waits kill it before returning.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/decode_errors.h"
#include "console_child.h"
#include "platform/os/os_error.h"
#include "platform/pty/command_text.h"
#include "platform/pty/pseudo_terminal.h"
#include "temp_dir.h"

namespace paneloom::platform::pty {
namespace {

using testing::console_child_path;

// Members stay null when start fails, which is why tests assert on process before using the rest.
struct Started {
  std::unique_ptr<Console> console;
  std::unique_ptr<OutputReader> reader;
  std::unique_ptr<InputWriter> writer;
  std::unique_ptr<ShellProcess> process;
};

// The reader and writer are taken before spawning, and any failure returns an empty Started; the
// EXPECTs have already recorded the error text.
Started start(Command command, ConsoleSize size = {}) {
  Started started;
  auto pair = open_console(size);
  EXPECT_TRUE(pair.ok()) << pair.error();
  if (!pair) return started;
  auto reader = pair.value().console->clone_reader();
  auto writer = pair.value().console->take_writer();
  auto process = pair.value().shell_side->spawn(command);
  EXPECT_TRUE(process.ok()) << process.error();
  if (!reader || !writer || !process) return started;
  started.console = std::move(pair.value().console);
  started.reader = std::move(reader).value();
  started.writer = std::move(writer).value();
  started.process = std::move(process).value();
  return started;
}

// Each step becomes one argument in order, so {"exit", "3"} gives the child the arguments exit and
// 3.
Command child(std::initializer_list<std::string> steps) {
  Command command(console_child_path());
  for (const auto& step : steps) command.arg(step);
  return command;
}

// The chunk sizes are kept so a test can check how much each read returned.
struct Output {
  std::string bytes;
  std::vector<std::size_t> chunks;
};

/** Reads until `done` holds for what was read, or the output ends. */
Output read_until(OutputReader& reader, const std::function<bool(const std::string&)>& done) {
  // done is checked before every read, so an already satisfied predicate reads nothing. A failed
  // read or a 0-byte read (end of output) ends the loop with what was gathered.
  Output output;
  std::uint8_t buffer[8192];
  while (!done(output.bytes)) {
    auto n = reader.read(buffer);
    if (!n || n.value() == 0) break;
    output.chunks.push_back(n.value());
    output.bytes.append(reinterpret_cast<const char*>(buffer), n.value());
  }
  return output;
}

// The captured text is owned by the predicate, so it outlives the caller's argument.
std::function<bool(const std::string&)> holds(std::string part) {
  return [part = std::move(part)](const std::string& out) { return out.find(part) != std::string::npos; };
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

/** The output without its escape sequences: what the console shows, as one text. */
std::string visible(const std::string& bytes) {
  // Only CSI (ESC [) and OSC (ESC ]) sequences are recognised; any other ESC drops itself and the
  // byte after it.
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // A CSI ends at its final byte in 0x40 to 0x7E. For "\x1b[2Jhi", i stops on 'J' and the
      // outer ++i skips it, leaving "hi".
      for (i += 2; i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e); ++i) {
      }
    } else if (i + 1 < bytes.size() && bytes[i + 1] == ']') {
      // An OSC runs to BEL, which the outer ++i then skips.
      for (i += 2; i < bytes.size() && bytes[i] != '\a'; ++i) {
      }
    } else {
      ++i;
    }
  }
  return text;
}

// Wide enough that no output line of these tests wraps.
constexpr ConsoleSize kWide{24, 250};

// The exit code comes back through wait once the child has printed.
TEST(Win32Pty, output_reaches_the_reader_and_the_exit_code_the_wait) {
  auto shell = start(child({"print", "hello from the console", "exit", "3"}));
  ASSERT_TRUE(shell.process);
  EXPECT_TRUE(contains(read_until(*shell.reader, holds("console")).bytes, "hello from the console"));
  EXPECT_EQ(shell.process->wait().value(), 3u);
}

// 0xC000013A and 0xFFFFFFFF have the high bit set, so they check that codes arrive unsigned and
// uncut.
TEST(Win32Pty, exit_codes_arrive_as_all_32_bits) {
  for (const std::uint32_t code : {0u, 1u, 0xC000013Au, 0xFFFFFFFFu}) {
    auto shell = start(child({"exit", std::to_string(code)}));
    ASSERT_TRUE(shell.process);
    EXPECT_EQ(shell.process->wait().value(), code);
  }
}

// "\r" acts as a typed Enter. The child answers each line with [got:...], and "quit" ends it with
// the 5 from its "exit 5" steps.
TEST(Win32Pty, typed_input_reaches_the_program) {
  auto shell = start(child({"echo", "exit", "5"}));
  ASSERT_TRUE(shell.process);
  ASSERT_TRUE(shell.writer->write_all("first line\r").ok());
  ASSERT_TRUE(shell.writer->write_all("second\r").ok());
  const auto output = read_until(*shell.reader, holds("[got:second]"));
  EXPECT_TRUE(contains(output.bytes, "[got:first line]")) << output.bytes;
  EXPECT_TRUE(contains(output.bytes, "[got:second]")) << output.bytes;
  ASSERT_TRUE(shell.writer->write_all("quit\r").ok());
  EXPECT_EQ(shell.process->wait().value(), 5u);
}

// The reads use an 8192-byte buffer, so no chunk may exceed it and none may be empty before the
// end. The "wait" step keeps the child alive, hence the kill.
TEST(Win32Pty, a_burst_arrives_whole_in_chunks_of_at_most_8192_bytes) {
  auto shell = start(child({"burst", "20000", "wait"}));
  ASSERT_TRUE(shell.process);
  const auto output = read_until(*shell.reader, holds("#END"));
  EXPECT_TRUE(contains(output.bytes, "00000000....")) << output.bytes.substr(0, 200);
  EXPECT_TRUE(contains(output.bytes, "00000248....")) << output.bytes.substr(output.bytes.size() - 200);
  EXPECT_TRUE(contains(output.bytes, "#END"));
  EXPECT_GE(output.bytes.size(), 20000u);
  for (const auto size : output.chunks) {
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 8192u);
  }
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
}

// The kill comes from another thread while this one is blocked in wait, and a killed child's exit
// code is 1.
TEST(Win32Pty, killing_ends_the_program_with_exit_code_1_while_it_is_waited_for) {
  auto shell = start(child({"print", "ready", "wait"}));
  ASSERT_TRUE(shell.process);
  read_until(*shell.reader, holds("ready"));
  auto killer = shell.process->clone_killer();
  std::thread killing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(killer->kill().ok());
  });
  EXPECT_EQ(shell.process->wait().value(), 1u);
  killing.join();
}

// After the console is released, reading drains to the end, and a further read answers 0 bytes
// with no error.
TEST(Win32Pty, releasing_the_console_ends_the_output) {
  auto shell = start(child({"print", "before", "wait"}));
  ASSERT_TRUE(shell.process);
  read_until(*shell.reader, holds("before"));
  shell.console.reset();
  read_until(*shell.reader, [](const std::string&) { return false; });
  std::uint8_t buffer[16];
  auto after = shell.reader->read(buffer);
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(after.value(), 0u);
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
}

// The system refuses zero sizes with E_INVALIDARG, which the error prints in decimal.
TEST(Win32Pty, a_console_the_system_refuses_fails_with_its_hresult) {
  for (const ConsoleSize size : {ConsoleSize{0, 0}, ConsoleSize{24, 0}}) {
    const auto pair = open_console(size);
    ASSERT_FALSE(pair.ok());
    EXPECT_EQ(pair.error(), "failed to create psuedo console: HRESULT " + std::to_string(E_INVALIDARG));
  }
}

// ConsoleSize lists rows then columns; when both are too large, columns are reported. A refused
// resize leaves the console at 30 rows and 100 columns.
TEST(Win32Pty, a_dimension_beyond_32767_is_refused_before_the_system_sees_it) {
  // The system takes SHORTs: these would reach it as negative sizes.
  const struct {
    ConsoleSize size;
    std::string fault;
  } cases[] = {
      {{24, 32768}, "32768 columns is more than 32767"},
      {{24, 65535}, "65535 columns is more than 32767"},
      {{32768, 80}, "32768 rows is more than 32767"},
      {{65535, 65535}, "65535 columns is more than 32767"},
  };
  auto pair = open_console({30, 100});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Console& console = *pair.value().console;
  for (const auto& [size, fault] : cases) {
    // Written columns first, so {24, 32768} becomes "32768x24".
    const std::string dimensions = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    const auto opened = open_console(size);
    ASSERT_FALSE(opened.ok()) << dimensions;
    EXPECT_EQ(opened.error(), "failed to create psuedo console: " + fault);
    const auto resized = console.resize(size);
    ASSERT_FALSE(resized.ok()) << dimensions;
    EXPECT_EQ(resized.error(), "failed to resize console to " + dimensions + ": " + fault);
    EXPECT_EQ(console.size().cols, 100);
    EXPECT_EQ(console.size().rows, 30);
  }
}

// read_within returns the bytes read within the time, or 0 when the time passes with nothing.
TEST(Win32Pty, a_bounded_read_returns_what_comes_in_time_and_nothing_after_it) {
  auto shell = start(child({"print", "ready", "wait"}));
  ASSERT_TRUE(shell.process);
  std::string output;
  std::uint8_t buffer[8192];
  while (!contains(output, "ready")) {
    auto n = shell.reader->read_within(buffer, std::chrono::seconds(30));
    ASSERT_TRUE(n.ok()) << n.error();
    ASSERT_GT(n.value(), 0u) << "nothing within 30 s after " << output;
    output.append(reinterpret_cast<const char*>(buffer), n.value());
  }
  // The console may still paint a little; once it is quiet, a short wait reads nothing.
  while (shell.reader->read_within(buffer, std::chrono::milliseconds(200)).value() > 0) {
  }
  // Once the console is quiet, even a 1 ms bound returns 0.
  EXPECT_EQ(shell.reader->read_within(buffer, std::chrono::milliseconds(1)).value(), 0u);
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
}

/** The processor time the calling thread has used so far. */
std::chrono::microseconds thread_cpu_time() {
  // FILETIME counts 100 ns ticks, so kernel plus user ticks divided by 10 give microseconds:
  // 25,000 ticks are 2,500 µs.
  FILETIME created{}, ended{}, kernel{}, user{};
  EXPECT_TRUE(::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user));
  const auto ticks = [](FILETIME time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  };
  return std::chrono::microseconds((ticks(kernel) + ticks(user)) / 10);
}

TEST(Win32Pty, a_bounded_read_waits_for_output_without_spinning) {
  auto shell = start(child({"print", "ready", "wait"}));
  ASSERT_TRUE(shell.process);
  read_until(*shell.reader, holds("ready"));
  std::uint8_t buffer[8192];
  while (shell.reader->read_within(buffer, std::chrono::milliseconds(200)).value() > 0) {
  }
  // Waiting in the system costs next to no processor time; watching the pipe costs the whole wait.
  const auto before = thread_cpu_time();
  // Four 200 ms reads wait 800 ms in all; less than 100 ms of processor time shows they blocked
  // instead of polling.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(shell.reader->read_within(buffer, std::chrono::milliseconds(200)).value(), 0u);
  const auto used = thread_cpu_time() - before;
  EXPECT_LT(used, std::chrono::milliseconds(100))
      << "the 800 ms of bounded reads used " << used.count() << " us";
  ASSERT_TRUE(shell.process->clone_killer()->kill().ok());
}

// The writer can be taken only once; a second take fails.
TEST(Win32Pty, the_writer_is_handed_out_once) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  auto first = pair.value().console->take_writer();
  EXPECT_TRUE(first.ok());
  auto second = pair.value().console->take_writer();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "writer already taken");
}

// After cancel, writing fails with the same text as any cancelled operation.
TEST(Win32Pty, a_cancelled_writer_refuses_to_write) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  auto writer = std::move(pair.value().console->take_writer()).value();
  writer->cancel();
  const auto written = writer->write_all("x");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), platform::os::cancelled_error_text());
}

// A resize the system accepts updates size(). A refused one reports its HRESULT in decimal, which
// is negative because failure codes have the high bit set, and the old size stays.
TEST(Win32Pty, a_refused_resize_names_the_size_and_the_hresult_and_keeps_the_size) {
  auto pair = open_console({30, 100});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Console& console = *pair.value().console;
  for (const ConsoleSize size : {ConsoleSize{40, 120}, ConsoleSize{0, 0}}) {
    const auto resized = console.resize(size);
    if (resized.ok()) {
      // Systems that can resize take the new size.
      EXPECT_EQ(console.size().cols, size.cols);
      continue;
    }
    const std::string prefix = "failed to resize console to " + std::to_string(size.cols) + "x" +
                               std::to_string(size.rows) + ": HRESULT: ";
    ASSERT_EQ(resized.error().substr(0, prefix.size()), prefix) << resized.error();
    EXPECT_LT(std::stol(resized.error().substr(prefix.size())), 0) << resized.error();
    EXPECT_EQ(console.size().cols, 100);
    EXPECT_EQ(console.size().rows, 30);
  }
}

// The error shows the full command line, with the program and the spaced argument quoted and the
// empty argument as "", then the folder in Some("...") form, then the system's text.
TEST(Win32Pty, a_missing_program_fails_with_the_command_line_the_folder_and_the_system_text) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  testing::TempDir folder;
  Command command(folder / "no such program.exe");
  command.arg("a b");
  command.arg("");
  command.cwd(folder.path());
  auto process = pair.value().shell_side->spawn(command);
  ASSERT_FALSE(process.ok());
  std::string escaped_folder;
  // The error prints the folder with each backslash doubled, so the expected text is built the
  // same way.
  for (char c : folder.path()) escaped_folder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(process.error(), "CreateProcessW `\"" + (folder / "no such program.exe") +
                                 "\" \"a b\" \"\"` in cwd `Some(\"" + escaped_folder +
                                 "\")` failed: " + platform::os::os_error_text(ERROR_FILE_NOT_FOUND));
}

// An empty program appears as "" in the command line. Only the prefix and "failed" are checked,
// since the folder and the system's text vary.
TEST(Win32Pty, an_empty_program_or_a_folder_fails_with_the_systems_text) {
  for (const std::string& program : {std::string(), std::string("C:\\windows")}) {
    auto pair = open_console({});
    ASSERT_TRUE(pair.ok()) << pair.error();
    auto process = pair.value().shell_side->spawn(Command(program));
    ASSERT_FALSE(process.ok()) << program;
    const std::string prefix =
        "CreateProcessW `" + (program.empty() ? std::string("\"\"") : program) + "` in cwd `";
    EXPECT_EQ(process.error().rfind(prefix, 0), 0u) << process.error();
    EXPECT_NE(process.error().find("` failed: "), std::string::npos) << process.error();
  }
}

// The NUL is refused by the command-line builder, before a process is created.
TEST(Win32Pty, an_argument_holding_a_nul_is_refused_before_anything_starts) {
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Command command(console_child_path());
  command.arg(std::string("a\0b\"", 4));
  auto process = pair.value().shell_side->spawn(command);
  ASSERT_FALSE(process.ok());
  EXPECT_EQ(process.error(), R"(invalid encoding for command line argument "a\0b\"")");
}

// The arguments cover quoting: empty, a space, a quote, a trailing backslash, backslashes before a
// quote, and UTF-8. The child prints each in brackets, and kWide keeps the expected text on one
// line.
TEST(Win32Pty, arguments_reach_the_program_as_given) {
  const std::vector<std::string> args = {
      "", "a b", "a\"b", "tail\\", "back\\\\\"slash", "\xC3\xA9t\xC3\xA9", "#done"};
  Command command(console_child_path());
  command.arg("args");
  for (const auto& arg : args) command.arg(arg);
  auto shell = start(std::move(command), kWide);
  ASSERT_TRUE(shell.process);
  const auto output = read_until(*shell.reader, holds("#done]"));
  std::string expected;
  for (const auto& arg : args) expected += "[" + arg + "]";
  EXPECT_TRUE(contains(visible(output.bytes), expected)) << output.bytes;
}

// Names differing only in case share one variable: the later "two" replaces "one", and unsetting
// "paneloom_gone" removes PANELOOM_GONE.
TEST(Win32Pty, variables_reach_the_program_under_any_spelling) {
  Command command = child({"env", "paneloom_mixed", "env", "PANELOOM_GONE", "print", "#done"});
  command.set_env("Paneloom_Mixed", "one");
  command.set_env("PANELOOM_MIXED", "two");
  command.set_env("PANELOOM_GONE", "x");
  command.unset_env("paneloom_gone");
  auto shell = start(std::move(command), kWide);
  ASSERT_TRUE(shell.process);
  const auto output = read_until(*shell.reader, holds("#done"));
  EXPECT_TRUE(contains(visible(output.bytes), "[paneloom_mixed=two][PANELOOM_GONE unset]")) << output.bytes;
}

// Each name keeps its own spelling, and only the sort lower-cases it.
TEST(Win32Pty, the_environment_block_is_in_lower_cased_name_order) {
  // A prefix of its own, so that the run's own PANELOOM_* variables are not listed with these.
  Command command = child({"names", "blockorder_", "print", "#done"});
  command.set_env("BLOCKORDER_B", "1");
  command.set_env("blockorder_a", "1");
  command.set_env("BLOCKORDER_C", "1");
  command.set_env("BLOCKORDER__", "1");
  auto shell = start(std::move(command), kWide);
  ASSERT_TRUE(shell.process);
  const auto output = read_until(*shell.reader, holds("#done"));
  // Lower-cased, "_" (0x5F) comes before the letters (0x61 on).
  EXPECT_TRUE(contains(visible(output.bytes), "BLOCKORDER__|blockorder_a|BLOCKORDER_B|BLOCKORDER_C|#done"))
      << output.bytes;
}

/** Waits up to 30 s for the process to end; false when it has not. */
bool ends_in_time(const ShellProcess& process) {
  // A missing process id or a failed OpenProcess counts as not ended; only SYNCHRONIZE access is
  // needed to wait.
  const auto id = process.process_id();
  if (!id) return false;
  const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, *id);
  if (!handle) return false;
  const bool ended = ::WaitForSingleObject(handle, 30000) == WAIT_OBJECT_0;
  ::CloseHandle(handle);
  return ended;
}

// The batch file writes its arguments to got.txt. Finding "echo.>S" there as text, with no file S,
// shows the argument was passed whole. An empty shell runs folder\T.BAT by full path, with its
// extension in capitals.
TEST(Win32Pty, a_batch_file_shell_runs_its_arguments_as_arguments_never_as_commands) {
  // Each argument would start a second command creating S if cmd.exe read the line as written.
  const struct {
    std::string shell;  // found along PATH through PATHEXT, or named whole
    std::string arg;
  } cases[] = {
      {"t", "x&echo.>S"},        {"t", "x|echo.>S"},  {"t", "x\"&echo.>S"},
      {"t", "x\\\"&echo.>S&\""}, {"t", "x^&echo.>S"}, {"", "(x)&echo.>S"},
  };
  for (const auto& [shell, arg] : cases) {
    testing::TempDir folder;
    testing::write_bytes(folder / "t.bat", "@echo off\r\necho %*> got.txt\r\n");
    Command command(shell.empty() ? folder / "T.BAT" : shell);
    command.arg(arg);
    command.cwd(folder.path());
    // PATH holds only the temporary folder, and PATHEXT includes .BAT, so "t" resolves to t.bat.
    command.set_env("PATH", folder.path());
    command.set_env("PATHEXT", ".COM;.EXE;.BAT;.CMD");
    auto shell_started = start(std::move(command));
    ASSERT_TRUE(shell_started.process) << arg;
    ASSERT_TRUE(ends_in_time(*shell_started.process)) << "the batch file did not end within 30 s: " << arg;
    EXPECT_TRUE(contains(testing::read_bytes(folder / "got.txt"), "echo.>S")) << arg;
    EXPECT_FALSE(std::filesystem::exists(testing::fs_path(folder / "S"))) << arg;
  }
}

// The % argument is refused when spawning, so the batch file never runs.
TEST(Win32Pty, a_batch_file_is_not_handed_what_cmd_exe_would_expand) {
  testing::TempDir folder;
  testing::write_bytes(folder / "t.bat", "@echo off\r\necho %*> got.txt\r\n");
  auto pair = open_console({});
  ASSERT_TRUE(pair.ok()) << pair.error();
  Command command(folder / "t.bat");
  command.arg("%PATH%");
  auto process = pair.value().shell_side->spawn(command);
  ASSERT_FALSE(process.ok());
  EXPECT_EQ(process.error(),
            R"(batch file argument holding % or a line break cannot be passed safely: "%PATH%")");
}

// USERPROFILE is set for each command, so the fallback goes to the test's own profile folder,
// whether the cwd is missing or not given.
TEST(Win32Pty, the_program_starts_in_the_given_folder_else_in_the_user_profile) {
  testing::TempDir folder;
  const std::string given = folder / "given";
  const std::string profile = folder / "profile";
  std::filesystem::create_directories(testing::fs_path(given));
  std::filesystem::create_directories(testing::fs_path(profile));
  const struct {
    std::optional<std::string> cwd;
    std::string expected;
  } cases[] = {{given, given}, {folder / "missing", profile}, {std::nullopt, profile}};
  for (const auto& [cwd, expected] : cases) {
    Command command = child({"cwd", "print", "#done"});
    if (cwd) command.cwd(*cwd);
    command.set_env("USERPROFILE", profile);
    auto shell = start(std::move(command), kWide);
    ASSERT_TRUE(shell.process);
    const auto output = read_until(*shell.reader, holds("#done"));
    EXPECT_TRUE(contains(visible(output.bytes), "[" + expected + "]")) << output.bytes;
  }
}

// 258 characters is the limit: a path of 259 is refused, while "longest" with a trailing
// backslash, also 259 characters, is accepted, so that backslash is not counted.
TEST(Win32Pty, a_working_directory_longer_than_258_characters_is_refused_and_shorter_ones_are_used) {
  testing::TempDir folder;
  // Nested, since one name may not exceed 255 characters; made through the long-path form.
  const auto folder_of_length = [&](std::size_t length) {
    // The second name takes the rest of the length: length - path.size() - 1, with the 1 for the
    // backslash between the two names.
    std::string path = folder / std::string(100, 'a');
    path += "\\" + std::string(length - path.size() - 1, 'b');
    std::filesystem::create_directories(testing::fs_path("\\\\?\\" + path));
    return path;
  };
  const std::string longest = folder_of_length(258);
  const std::string too_long = folder_of_length(259);
  const std::string far_too_long = folder_of_length(300);
  for (const std::string& cwd : {too_long, far_too_long, far_too_long + "\\"}) {
    auto pair = open_console({});
    ASSERT_TRUE(pair.ok()) << pair.error();
    Command command = child({"cwd", "print", "#done"});
    command.cwd(cwd);
    auto process = pair.value().shell_side->spawn(command);
    ASSERT_FALSE(process.ok()) << cwd.size();
    EXPECT_EQ(process.error(), "working directory longer than 258 characters: " + base::quote_string(cwd));
  }
  for (const std::string& cwd : {longest, longest + "\\"}) {
    Command command = child({"cwd", "print", "#done"});
    command.cwd(cwd);
    // 400 columns keep the 258-character path on one line of output.
    auto shell = start(std::move(command), {24, 400});
    ASSERT_TRUE(shell.process);
    const auto output = read_until(*shell.reader, holds("#done"));
    EXPECT_TRUE(contains(visible(output.bytes), "[" + longest)) << output.bytes;
  }
}

}  // namespace
}  // namespace paneloom::platform::pty

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "environment_guard.h"
#include "external_addresses.h"
#include "lib/commands/open_external.h"
#include "platform/os/posix_helper_environment.h"
#include "raised_descriptor_limit.h"
#include "support/eventually.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {
namespace {

using namespace std::chrono_literals;
using testing::EnvironmentGuard;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

/** The processes whose parent is this test process, whatever their state. */
std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return children;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    try {
      std::ifstream stat_file("/proc/" + name + "/stat");
      stat.assign(std::istreambuf_iterator<char>(stat_file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;  // the process ended while its entry was read: it is no child of ours any more
    }
    const auto after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid())
      children.push_back(std::stoi(name));
  }
  return children;
}

using testing::eventually;

/**
 * PATH holds only a folder with a recording "xdg-open", so no real browser can start. The
 * recorder writes its argument count and each argument in brackets, then renames the record
 * into place so that it appears whole.
 */
class OpenExternal : public ::testing::Test {
 protected:
  OpenExternal() {
    std::filesystem::create_directory(bin());
    env_.set("PATH", bin());
  }

  std::string bin() const { return dir_ / "bin"; }
  std::string record() const { return dir_ / "record"; }

  void install_opener(const std::string& body, mode_t mode = 0755) {
    const std::string opener = bin() + "/xdg-open";
    write_bytes(opener, "#!/bin/sh\n" + body);
    ASSERT_EQ(::chmod(opener.c_str(), mode), 0);
  }

  void install_recorder(const std::string& before_exit = "") {
    install_opener("{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                   record() + ".part' && /bin/mv '" + record() + ".part' '" + record() + "'\n" + before_exit);
  }

  /** What the opener received for this address, once it has run; empty when it never did. */
  std::string open_and_record(const std::string& url) {
    std::filesystem::remove(record());
    const auto opened = open_external(url);
    EXPECT_TRUE(opened.ok()) << url << ": " << (opened.ok() ? "" : opened.error());
    const auto recorded = eventually([&] { return std::filesystem::exists(record()); });
    EXPECT_TRUE(recorded) << "the opener's record of " << url;
    if (!recorded) return {};
    return read_bytes(record());
  }

  ::testing::AssertionResult all_children_reaped() {
    return eventually([] { return own_children().empty(); });
  }

  EnvironmentGuard env_;
  TempDir dir_;
};

TEST_F(OpenExternal, refuses_every_address_that_does_not_begin_with_http_or_https) {
  install_recorder();
  for (const auto& url : kRefusedAddresses) {
    const auto opened = open_external(url);
    ASSERT_FALSE(opened.ok()) << url;
    EXPECT_EQ(opened.error(), "only http(s) urls are allowed") << url;
  }
  // None of them reached the opener: the first accepted address is the only record.
  EXPECT_EQ(open_and_record("https://sentinel"), "argc=1\n[https://sentinel]\n");
  EXPECT_TRUE(all_children_reaped());
}

TEST_F(OpenExternal, hands_the_whole_address_unchanged_as_one_argument) {
  install_recorder();
  for (const auto& url : kAcceptedAddresses)
    EXPECT_EQ(open_and_record(url), "argc=1\n[" + url + "]\n") << url;
  EXPECT_FALSE(std::filesystem::exists(bin() + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(all_children_reaped());
}

TEST_F(OpenExternal, answers_without_waiting_for_the_opener_and_reaps_it_afterwards) {
  const std::string release = dir_ / "release";
  install_recorder("while [ ! -e '" + release + "' ]; do /bin/sleep 0.01; done\n");
  ASSERT_TRUE(open_external("https://example.com").ok());
  // The opener is still waiting for the release file, so the answer came first.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(record()); }));
  EXPECT_FALSE(own_children().empty());
  write_bytes(release, "");
  EXPECT_TRUE(all_children_reaped());
}

TEST_F(OpenExternal, an_opener_that_cannot_start_is_the_systems_error) {
  struct Case {
    const char* label;
    std::function<void()> prepare;
    const char* error;
  };
  const Case cases[] = {
      {"no opener on PATH", [] {}, "No such file or directory (os error 2)"},
      {"opener not executable",
       [&] {
         install_recorder();
         ::chmod((bin() + "/xdg-open").c_str(), 0644);
       },
       "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(bin() + "/xdg-open");
    c.prepare();
    const auto opened = open_external("https://example.com");
    ASSERT_FALSE(opened.ok()) << c.label;
    EXPECT_EQ(opened.error(), c.error) << c.label;
  }
  EXPECT_FALSE(std::filesystem::exists(record()));
  EXPECT_TRUE(all_children_reaped());
}

TEST_F(OpenExternal, an_address_with_a_nul_byte_is_refused_before_anything_starts) {
  install_recorder();
  const auto opened = open_external(std::string("https://example.com/\0rest", 25));
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "Invalid argument (os error 22)");
  EXPECT_EQ(open_and_record("https://sentinel"), "argc=1\n[https://sentinel]\n");
}

TEST_F(OpenExternal, the_opener_gets_none_of_the_hosts_descriptors) {
  install_opener("/bin/ls /proc/$$/fd > '" + record() + ".part' && /bin/mv '" + record() + ".part' '" +
                 record() + "'\n");
  // A descriptor without close-on-exec, as a pseudo-terminal's may be, at a number the shell
  // running the opener does not use for itself.
  constexpr int kInherited = 57;
  ASSERT_EQ(::dup2(STDERR_FILENO, kInherited), kInherited);
  const std::string fds = open_and_record("https://example.com");
  ::close(kInherited);
  std::set<std::string> open;
  std::istringstream lines(fds);
  for (std::string fd; std::getline(lines, fd);) open.insert(fd);
  EXPECT_TRUE(open.contains("0") && open.contains("1") && open.contains("2")) << fds;
  EXPECT_FALSE(open.contains(std::to_string(kInherited))) << fds;
}

// In a child, which may change its own set-up as the host does at start: raise its descriptor
// limit, set variables for its web engine and ignore signals.
TEST_F(OpenExternal, the_opener_starts_as_a_shell_would_not_with_the_hosts_own_set_up) {
  install_opener(
      "{ printf '[%s] [%s] soft %s ignored %s' \"${PANELOOM_HELPER_ONLY-none}\" \"$PANELOOM_USER_GAVE\" "
      "\"$(ulimit -Sn)\" \"$(/bin/sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\"; } > '" +
      record() + ".part' && /bin/mv '" + record() + ".part' '" + record() + "'\n");
  const std::string answer = testing::run_in_child([&] {
    if (const auto refused = testing::raise_descriptor_limit_from(64)) return *refused;
    ::setenv("PANELOOM_USER_GAVE", "mine", 1);
    platform::os::set_for_helper_processes("PANELOOM_HELPER_ONLY", "1");
    platform::os::set_for_helper_processes("PANELOOM_USER_GAVE", "theirs");
    for (int inherited : {SIGHUP, SIGINT, SIGPIPE, SIGUSR1}) ::signal(inherited, SIG_IGN);
    if (!open_external("https://example.com").ok()) return std::string("not opened");
    if (!eventually([&] { return std::filesystem::exists(record()); })) return std::string("no record");
    return read_bytes(record());
  });
  EXPECT_EQ(answer, "[none] [mine] soft 64 ignored 0000000000000000");
  EXPECT_TRUE(all_children_reaped());
}

}  // namespace
}  // namespace paneloom::lib::commands

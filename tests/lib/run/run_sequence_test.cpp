#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "lib/run/app_context_builder.h"
#include "lib/run/run_host.h"

namespace paneloom::lib::run {
namespace {

class RunSequence : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] shell::AppContext failing_builder(shell::EmbeddedFiles) {
  throw ContextPanic("planned failure");
}

TEST_F(RunSequence, a_failing_context_build_ends_the_process_with_101_before_any_window) {
  // No display either: had the sequence gone on to the window, the message would differ.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        lib::run::run_sequence(failing_builder);
      },
      ::testing::ExitedWithCode(101),
      "thread 'app-context' panicked: planned failure\nthe generated application context failed during "
      "creation\n");
}

TEST_F(RunSequence, the_context_is_built_away_from_the_main_thread) {
  EXPECT_EXIT(
      {
        const auto main_thread = gettid();
        lib::run::run_sequence([main_thread](shell::EmbeddedFiles) -> shell::AppContext {
          throw ContextPanic(gettid() == main_thread ? "on the main thread" : "on its own thread");
        });
      },
      ::testing::ExitedWithCode(101), "panicked: on its own thread");
}

TEST_F(RunSequence, an_application_that_cannot_be_built_ends_with_101) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        lib::run::run_sequence(build_app_context);
      },
      ::testing::ExitedWithCode(101), "error while running the application: cannot open the display");
}

// Caps the address space at what the process already maps plus `room` bytes.
void leave_address_space(rlim_t room) {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  rlimit limit{};
  limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  limit.rlim_max = RLIM_INFINITY;
  setrlimit(RLIMIT_AS, &limit);
}

TEST_F(RunSequence, a_context_thread_that_cannot_start_ends_with_101) {
  EXPECT_EXIT(
      {
        leave_address_space(4u << 20);  // room for everything but the thread's 8 MiB stack
        lib::run::run_sequence(build_app_context);
      },
      ::testing::ExitedWithCode(101), "unable to create thread with 8MiB stack: .* \\(os error [0-9]+\\)");
}

}  // namespace
}  // namespace paneloom::lib::run

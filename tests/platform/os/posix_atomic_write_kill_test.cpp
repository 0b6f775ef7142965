// A saver killed at random moments never leaves a cut or empty file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/os/atomic_write.h"
#include "temp_dir.h"

namespace paneloom::platform::os {
namespace {

using testing::folder_names;
using testing::read_bytes;
using testing::TempDir;

std::size_t count_temporaries(const std::string& folder) {
  const std::string prefix = temporary_prefix("profiles.json");
  std::size_t count = 0;
  for (const auto& name : folder_names(folder))
    if (name.starts_with(prefix)) ++count;
  return count;
}

TEST(WriteFileAtomically, killed_savers_leave_one_complete_version_and_at_most_one_temporary) {
  TempDir dir;
  const std::string file = dir / "profiles.json";
  // Long enough that a kill often falls inside a write; both end in a marker so a cut shows.
  const std::string long_text = std::string(512 * 1024, 'L') + "<end of long>";
  const std::string short_text = "short<end of short>";
  ASSERT_TRUE(write_file_atomically(file, long_text).ok());

#if defined(__SANITIZE_THREAD__)
  constexpr int kRounds = 40;  // forking under ThreadSanitizer takes a large part of a second
#else
  constexpr int kRounds = 150;
#endif
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 4000);
  int rounds_with_leftover = 0;

  for (int round = 0; round < kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      ::close(ready[0]);
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      for (unsigned i = 0;; ++i)
        if (!write_file_atomically(file, i % 2 == 0 ? short_text : long_text).ok()) ::_exit(2);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the saver did not start";
    ::close(ready[0]);
    // The moment of the kill is what varies; nothing below depends on how long the saver ran.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(saver, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself (a save failed), status " << status;

    const std::string content = read_bytes(file);
    ASSERT_TRUE(content == long_text || content == short_text)
        << "round " << round << ": a cut file of " << content.size() << " bytes";
    const std::size_t temporaries = count_temporaries(dir.path());
    ASSERT_LE(temporaries, 1u) << "round " << round;
    rounds_with_leftover += static_cast<int>(temporaries);
  }

  // The next successful save tidies what the last killed saver left.
  ASSERT_TRUE(write_file_atomically(file, short_text).ok());
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"profiles.json"});
  std::printf("killed %d savers; %d kills fell between creating and renaming a temporary file\n", kRounds,
              rounds_with_leftover);
}

}  // namespace
}  // namespace paneloom::platform::os

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/os/standard_streams.h"

namespace paneloom::platform::os {
namespace {

std::string target_of(int fd) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  return length < 0 ? "closed" : std::string(target, static_cast<std::size_t>(length));
}

// In a child, which may close its streams: the numbers that were missing now name the null device,
// the others what they named, and the next descriptor opened gets a number above them.
TEST(StandardStreams, missing_streams_are_opened_on_the_null_device_and_the_others_kept) {
  const std::vector<std::vector<int>> closed_sets = {{1, 2}, {0, 1, 2}, {0}, {2}, {0, 2}, {}};
  for (const auto& closed : closed_sets) {
    const std::string answer = testing::run_in_child([&] {
      int kept[2];
      if (::pipe(kept) != 0) return std::string("no pipe");
      // What the streams that stay open name: a pipe, so that it cannot be taken for the null device.
      for (int stream = 0; stream <= 2; ++stream) ::dup2(kept[1], stream);
      for (int stream : closed) ::close(stream);
      open_missing_standard_streams();
      std::string seen;
      for (int stream = 0; stream <= 2; ++stream) {
        const std::string target = target_of(stream);
        seen += target.rfind("pipe:", 0) == 0 ? "pipe " : target + " ";
      }
      const int next = ::open("/dev/null", O_RDONLY);
      seen += next > 2 ? "next above" : "next " + std::to_string(next);
      return seen;
    });
    std::string expected;
    for (int stream = 0; stream <= 2; ++stream)
      expected += std::find(closed.begin(), closed.end(), stream) != closed.end() ? "/dev/null " : "pipe ";
    EXPECT_EQ(answer, expected + "next above") << closed.size() << " closed";
  }
}

}  // namespace
}  // namespace paneloom::platform::os

/*
 * Checks raise_descriptor_limit in a forked child, so the test process keeps its own limit: the
 * child lowers its soft limit to 64, records "soft of hard", calls the function, and records
 * again.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "child_process.h"
#include "platform/os/descriptor_limit.h"

namespace paneloom::platform::os {
namespace {

// Failure shows up as text inside the answer rather than as a separate error.
std::string limits_text() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return "getrlimit failed";
  return std::to_string(limit.rlim_cur) + " of " + std::to_string(limit.rlim_max);
}

TEST(DescriptorLimit, soft_limit_is_raised_to_the_hard_limit) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // Lowering to 64 only proves a raise if the hard limit is above 64.
  ASSERT_GT(limit.rlim_max, 64u) << "the hard limit leaves nothing to raise";
  const std::string hard = std::to_string(limit.rlim_max);
  // In a child, so that the test process keeps its own limit.
  const std::string answer = testing::run_in_child([] {
    rlimit lowered{};
    ::getrlimit(RLIMIT_NOFILE, &lowered);
    lowered.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return std::string("setrlimit failed");
    const std::string before = limits_text();
    raise_descriptor_limit();
    return before + ", then " + limits_text();
  });
  // Both hard values must equal the parent's, so the raise never touched the hard limit.
  EXPECT_EQ(answer, "64 of " + hard + ", then " + hard + " of " + hard);
}

}  // namespace
}  // namespace paneloom::platform::os

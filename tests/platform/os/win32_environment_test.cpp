#include <gtest/gtest.h>

#include "environment_guard.h"
#include "platform/os/environment.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

TEST(Win32EnvVar, a_long_value_is_read_whole) {
  EnvironmentGuard env;
  // Well past the first buffer, within the system's limit of 32,767 characters.
  const std::string value = std::string(32000, 'x') + "\xE4\xB8\xAD";
  env.set("PANELOOM_PROBE", value);
  const auto got = env_var("PANELOOM_PROBE");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->size(), value.size());
  EXPECT_TRUE(*got == value);
}

}  // namespace
}  // namespace paneloom::platform::os

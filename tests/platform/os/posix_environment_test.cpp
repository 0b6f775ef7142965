#include <gtest/gtest.h>

#include "environment_guard.h"
#include "platform/os/environment.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

// Only here may two spellings of one name stand side by side.
TEST(EnvVar, prefers_the_exact_spelling_when_several_match) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  env.set("paneloom_probe", "lower");
  env.set("PANELOOM_PROBE", "upper");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "upper");
  EXPECT_EQ(env_var("paneloom_probe"), "lower");
}

}  // namespace
}  // namespace paneloom::platform::os

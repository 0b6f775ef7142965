#include "platform/os/environment.h"

#include <gtest/gtest.h>

#include "environment_guard.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

TEST(EnvVar, finds_a_variable_whatever_the_case_of_its_name) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  env.set("Paneloom_Probe", "value");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "value");
  EXPECT_EQ(env_var("paneloom_probe"), "value");
  EXPECT_EQ(env_var("Paneloom_Probe"), "value");
}

TEST(EnvVar, prefers_the_exact_spelling_when_several_match) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  env.set("paneloom_probe", "lower");
  env.set("PANELOOM_PROBE", "upper");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "upper");
  EXPECT_EQ(env_var("paneloom_probe"), "lower");
}

TEST(EnvVar, absent_unless_present_and_valid_utf8) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);

  env.set("PANELOOM_PROBE", "");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "");

  env.set("PANELOOM_PROBE", "caf\xC3\xA9");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "caf\xC3\xA9");

  env.set("PANELOOM_PROBE", "bad\xFFvalue");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);
}

TEST(EnvVar, a_prefix_or_a_longer_name_does_not_match) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  env.unset_every_spelling("PANELOOM_PROBE_LONGER");
  env.unset_every_spelling("PANELOOM_PROB");
  env.set("PANELOOM_PROBE_LONGER", "a");
  env.set("PANELOOM_PROB", "b");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);
}

}  // namespace
}  // namespace paneloom::platform::os

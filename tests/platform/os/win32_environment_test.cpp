#include <gtest/gtest.h>

#include "environment_guard.h"
#include "platform/os/environment.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

TEST(Win32EnvVar, the_systems_lookup_ignores_the_case_of_the_name) {
  EnvironmentGuard env;
  env.set("Paneloom_Probe", "value");
  for (const char* name : {"PANELOOM_PROBE", "paneloom_probe", "Paneloom_Probe", "pANELOOM_pROBE"})
    EXPECT_EQ(env_var(name), "value") << name;
}

TEST(Win32EnvVar, absent_unless_present_and_valid_text) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);

  env.set("PANELOOM_PROBE", "");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "");

  env.set("PANELOOM_PROBE", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");

  env.set_wide(L"PANELOOM_PROBE", L"bad\xD800value");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);
}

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

TEST(Win32EnvVar, names_that_name_no_variable_are_absent) {
  EnvironmentGuard env;
  env.set("PANELOOM_PROBE", "value");
  env.set("PANELOOM_PROB", "prefix");
  using namespace std::string_literals;
  for (const auto& name :
       {"PANELOOM_PROBE\0X"s, "PANELOOM_PROBE=value"s, ""s, "PANELOOM_PROBE_LONGER"s, "bad\xFF"s})
    EXPECT_EQ(env_var(name), std::nullopt) << ::testing::PrintToString(name);
}

}  // namespace
}  // namespace paneloom::platform::os

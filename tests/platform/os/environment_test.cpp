#include "platform/os/environment.h"

#include <gtest/gtest.h>

#include "environment_guard.h"

// The cases both systems answer alike; each system's own cases stand in its posix_ or win32_ file.
namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

TEST(EnvVar, finds_a_variable_whatever_the_case_of_its_name) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  env.set("Paneloom_Probe", "value");
  for (const char* name : {"PANELOOM_PROBE", "paneloom_probe", "Paneloom_Probe", "pANELOOM_pROBE"})
    EXPECT_EQ(env_var(name), "value") << name;
}

TEST(EnvVar, absent_unless_present_and_valid_text) {
  EnvironmentGuard env;
  env.unset_every_spelling("PANELOOM_PROBE");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);

  for (const std::string value : {"", "caf\xC3\xA9", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"}) {
    env.set("PANELOOM_PROBE", value);
    EXPECT_EQ(env_var("PANELOOM_PROBE"), value) << value;
  }

  // A unit that is not text in the middle of the value: a byte that is not UTF-8 on POSIX, an
  // unpaired surrogate on Windows.
  env.set_not_text("PANELOOM_PROBE", "bad", "value");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);
}

TEST(EnvVar, names_that_name_no_variable_are_absent) {
  EnvironmentGuard env;
  for (const char* name : {"PANELOOM_PROBE", "PANELOOM_PROBE_LONGER", "PANELOOM_PROB"})
    env.unset_every_spelling(name);
  // Neither a longer name nor a prefix of the one asked for matches it.
  env.set("PANELOOM_PROBE_LONGER", "a");
  env.set("PANELOOM_PROB", "prefix");
  EXPECT_EQ(env_var("PANELOOM_PROBE"), std::nullopt);

  env.unset_every_spelling("PANELOOM_PROBE_LONGER");
  env.set("PANELOOM_PROBE", "value");
  using namespace std::string_literals;
  for (const auto& name :
       {"PANELOOM_PROBE\0X"s, "PANELOOM_PROBE=value"s, ""s, "PANELOOM_PROBE_LONGER"s, "bad\xFF"s})
    EXPECT_EQ(env_var(name), std::nullopt) << ::testing::PrintToString(name);
}

}  // namespace
}  // namespace paneloom::platform::os

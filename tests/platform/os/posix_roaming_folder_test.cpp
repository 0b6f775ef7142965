/*
 * Checks how roaming_folder picks its folder on POSIX: XDG_CONFIG_HOME when it holds an absolute
 * path, otherwise HOME with "/.config" appended, otherwise the error "unknown path". Each case
 * first clears both variables inside its own EnvironmentGuard and then sets only what the row
 * gives, so no earlier row and nothing from the caller's environment can leak in.
 */
#include <gtest/gtest.h>

#include <optional>

#include "environment_guard.h"
#include "platform/os/paths.h"
#include "platform/os/roaming_folder.h"

namespace paneloom::platform::os {
namespace {

using testing::EnvironmentGuard;

TEST(RoamingFolder, xdg_config_home_then_home_config_else_unknown_path) {
  struct Case {
    std::optional<std::string> config_home;
    std::optional<std::string> home;
    std::optional<std::string> native_folder;  // nothing: "unknown path"
  };
  // Traces: an empty or relative XDG_CONFIG_HOME falls through to HOME; with HOME unset or empty
  // as well, the answer is "unknown path".
  const Case cases[] = {
      {"/xdg/config", "/home/user", "/xdg/config"},
      {"/xdg/config", std::nullopt, "/xdg/config"},
      {std::nullopt, "/home/user", "/home/user/.config"},
      {"", "/home/user", "/home/user/.config"},
      {"relative/config", "/home/user", "/home/user/.config"},
      // A backslash is part of a name, never a separator.
      {"/xdg\\config", "/home/user", "/xdg\\config"},
      {std::nullopt, "/home/a\\b", "/home/a\\b/.config"},
      {"relative/config", std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // One guard per row, so each row's changes are undone before the next row starts.
    EnvironmentGuard env;
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    if (c.config_home) env.set("XDG_CONFIG_HOME", *c.config_home);
    if (c.home) env.set("HOME", *c.home);
    const auto folder = roaming_folder();
    // The label shows both inputs, since the rows cannot be told apart by their expected answer
    // alone.
    const std::string label = c.config_home.value_or("(unset)") + " / " + c.home.value_or("(unset)");
    if (c.native_folder) {
      ASSERT_TRUE(folder.ok()) << label << ": " << folder.error();
      // Compared through native_path, which on POSIX leaves the text as it is.
      EXPECT_EQ(native_path(folder.value()), *c.native_folder) << label;
    } else {
      ASSERT_FALSE(folder.ok()) << label;
      EXPECT_EQ(folder.error(), "unknown path") << label;
    }
  }
}

}  // namespace
}  // namespace paneloom::platform::os

#include "shell/automation_opt_in.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace paneloom::shell {
namespace {

// Sets the C runtime's variable (nullptr removes it): the one std::getenv reads on every system.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value != nullptr ? value : "");
#else
  value != nullptr ? setenv(name, value, 1) : unsetenv(name);
#endif
}

TEST(AutomationOptIn, only_exactly_one_opts_in) {
  const struct {
    const char* value;
    bool opted_in;
  } cases[] = {
      {"1", true}, {nullptr, false}, {"0", false}, {"", false}, {"yes", false}, {"1 ", false}, {"11", false},
  };
  for (const auto& c : cases) {
    set_variable("PANELOOM_AUTOMATION", c.value);
    EXPECT_EQ(automation_opted_in(), c.opted_in) << (c.value ? c.value : "-");
  }
  set_variable("PANELOOM_AUTOMATION", nullptr);
}

}  // namespace
}  // namespace paneloom::shell

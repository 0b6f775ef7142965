/*
 * Checks the page origin rules. page_address builds addresses under one fixed origin, and
 * is_own_page accepts only addresses whose scheme and host match it exactly and are followed by a
 * '/'. automation_requested is true only when the opt-in variable is exactly "1" and the inspector
 * variable is set and not empty.
 */
#include "shell/page_origin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace paneloom::shell {
namespace {

TEST(PageOrigin, the_page_is_served_from_one_fixed_origin) {
  EXPECT_EQ(page_address("index.html"), "paneloom://app/index.html");
}

TEST(PageOrigin, only_addresses_of_that_origin_are_our_pages) {
  const std::pair<const char*, bool> cases[] = {
      {"paneloom://app/index.html", true},
      {"paneloom://app/", true},
      {"paneloom://app", false},
      {"paneloom://app.example/", false},
      {"paneloom://app@evil/", false},
      {"paneloom://application/", false},
      {"PANELOOM://app/", false},
      {"https://app/", false},
      {"file:///tmp/app/index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [address, own] : cases) EXPECT_EQ(is_own_page(address), own) << address;
}

// Sets the C runtime's variable (nullptr removes it): the one std::getenv reads on every system.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
  // On Windows, _putenv_s removes a variable when it is given an empty value, so nullptr is mapped
  // to empty text.
  _putenv_s(name, value != nullptr ? value : "");
#else
  // The conditional is used only for its effect; both branches return int.
  value != nullptr ? setenv(name, value, 1) : unsetenv(name);
#endif
}

TEST(PageOrigin, automation_needs_the_inspector_and_our_opt_in) {
  const struct {
    const char* opt_in;
    const char* inspector;
    bool allowed;
  } cases[] = {
      {"1", "127.0.0.1:4444", true},
      {nullptr, "127.0.0.1:4444", false},
      {"1", nullptr, false},
      {"0", "127.0.0.1:4444", false},
      {"1", "", false},
      {"yes", "127.0.0.1:4444", false},
  };
  for (const auto& c : cases) {
    set_variable("PANELOOM_AUTOMATION", c.opt_in);
    set_variable("WEBKIT_INSPECTOR_SERVER", c.inspector);
    EXPECT_EQ(automation_requested(), c.allowed)
        << (c.opt_in ? c.opt_in : "-") << " " << (c.inspector ? c.inspector : "-");
  }
  // Clears both variables so that later tests in the same process see neither of them.
  set_variable("PANELOOM_AUTOMATION", nullptr);
  set_variable("WEBKIT_INSPECTOR_SERVER", nullptr);
}

}  // namespace
}  // namespace paneloom::shell

/*
 * Drives NavigationGate through scripted stories of calls. script_asked registers a pending
 * start-up script, script_confirmed(true or false) settles one, navigate asks for a load, and
 * reset starts over for a new view. navigate returns the address when no script is pending and
 * holds it otherwise. Settling the last pending script returns the latest held address. A refusal
 * keeps every load back until reset, and refused() reports it.
 */
#include "platform/window/navigation_gate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace paneloom::platform::window {
namespace {

struct Step {
  // ask and reset return nothing, so their steps always expect an empty result.
  enum { ask, confirm, refuse, load, reset } action;
  const char* address;                // for load
  // An empty value means the gate must hand the host nothing at this step.
  std::optional<std::string> loaded;  // what the host loads now
};

TEST(NavigationGate, loads_only_once_every_start_up_script_is_in_place) {
  // Traced examples: in "the latest load waits, once", "a" is held and then replaced by "b", so
  // the confirm yields only "b". In "two scripts", the first confirm yields nothing because one
  // script is still pending.
  const struct {
    const char* story;
    std::vector<Step> steps;
  } cases[] = {
      {"no script", {{Step::load, "a", "a"}, {Step::load, "b", "b"}}},
      {"the load waits for the script",
       {{Step::ask, "", {}}, {Step::load, "a", {}}, {Step::confirm, "", "a"}, {Step::load, "b", "b"}}},
      {"confirmed before any load", {{Step::ask, "", {}}, {Step::confirm, "", {}}, {Step::load, "a", "a"}}},
      {"the latest load waits, once",
       {{Step::ask, "", {}}, {Step::load, "a", {}}, {Step::load, "b", {}}, {Step::confirm, "", "b"}}},
      {"two scripts",
       {{Step::ask, "", {}},
        {Step::ask, "", {}},
        {Step::load, "a", {}},
        {Step::confirm, "", {}},
        {Step::confirm, "", "a"}}},
      {"a refused script loads nothing, then or later",
       {{Step::ask, "", {}}, {Step::load, "a", {}}, {Step::refuse, "", {}}, {Step::load, "b", {}}}},
      {"one of two refused",
       {{Step::ask, "", {}},
        {Step::ask, "", {}},
        {Step::load, "a", {}},
        {Step::refuse, "", {}},
        {Step::confirm, "", {}}}},
      {"a new view waits for its own scripts",
       {{Step::ask, "", {}},
        {Step::load, "a", {}},
        {Step::reset, "", {}},
        {Step::ask, "", {}},
        {Step::confirm, "", {}},
        {Step::load, "a", "a"}}},
      {"a new view after a refusal loads again",
       {{Step::ask, "", {}}, {Step::refuse, "", {}}, {Step::reset, "", {}}, {Step::load, "a", "a"}}},
  };
  for (const auto& c : cases) {
    // A fresh gate for each story, so no pending count or refusal carries over from one case to
    // the next.
    NavigationGate gate;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      // Starts empty, so ask and reset steps are compared against an empty result.
      std::optional<std::string> loaded;
      switch (step.action) {
        case Step::ask:
          gate.script_asked();
          break;
        case Step::confirm:
          loaded = gate.script_confirmed(true);
          break;
        case Step::refuse:
          loaded = gate.script_confirmed(false);
          break;
        case Step::load:
          loaded = gate.navigate(step.address);
          break;
        case Step::reset:
          gate.reset();
          break;
      }
      EXPECT_EQ(loaded, step.loaded) << c.story << ", step " << i;
    }
  }
}

TEST(NavigationGate, says_when_a_script_was_refused) {
  NavigationGate gate;
  gate.script_asked();
  // Asking alone is no refusal; only script_confirmed(false) sets it, and reset clears it.
  EXPECT_FALSE(gate.refused());
  gate.script_confirmed(false);
  EXPECT_TRUE(gate.refused());
  gate.reset();
  EXPECT_FALSE(gate.refused());
}

}  // namespace
}  // namespace paneloom::platform::window

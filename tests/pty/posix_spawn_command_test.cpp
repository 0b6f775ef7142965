/*
 * Tests compose_command, which turns spawn options into a platform command by copying shell,
 * arguments and cwd and building the environment from the host's at each call. The env list's sets
 * and unsets then apply in order, and a set's ${NAME} is looked up, with exact case, among host
 * variables and earlier changes. Fixed terminal variables such as TERM are added without lookup.
 * An environment past the system's bound is refused before it is built.
 */
#include <gtest/gtest.h>

#include "environment_guard.h"
#include "pty/spawn_command.h"

namespace paneloom::pty {
namespace {

using platform::pty::Environment;

// Only the shell and the env list are set, so each test varies nothing but the environment
// changes.
SpawnOpts with_env(std::vector<EnvMutation> env) {
  SpawnOpts opts;
  opts.shell = "/bin/sh";
  opts.env = std::move(env);
  return opts;
}

// The options are within every bound here, so composing succeeds.
platform::pty::Command composed(const SpawnOpts& opts) {
  auto command = compose_command(opts);
  EXPECT_TRUE(command.ok()) << command.error();
  // After a failed expectation a bare command for the shell is returned, so the caller's checks
  // still run and fail instead of reading a missing value.
  return command.ok() ? std::move(command).value() : platform::pty::Command(opts.shell);
}

const std::string* find(const platform::pty::Command& command, const char* name) {
  return command.find_env(name);
}

TEST(SpawnCommand, takes_shell_args_and_a_nonempty_cwd) {
  SpawnOpts opts;
  opts.shell = "bash";
  opts.args = {"-l", "", "a b"};
  opts.cwd = "/somewhere";
  const auto command = composed(opts);
  EXPECT_EQ(command.program(), "bash");
  EXPECT_EQ(command.args(), opts.args);
  EXPECT_EQ(command.cwd(), "/somewhere");

  // An empty cwd counts as no cwd at all, just like a reset one.
  opts.cwd = "";
  EXPECT_FALSE(composed(opts).cwd().has_value());
  opts.cwd.reset();
  EXPECT_FALSE(composed(opts).cwd().has_value());
}

// The host's environment holds PANELOOM_P=p and no TERM; each row is a whole `env` list.
TEST(SpawnCommand, applies_env_changes_in_order_against_the_lookup_table) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_P", "p");
  ::unsetenv("TERM");
  ::unsetenv("term");
  const struct {
    const char* row;
    std::vector<EnvMutation> env;
    // A nullptr value means the variable must be absent from the composed command.
    std::vector<std::pair<const char*, const char*>> expected;  // nullptr: absent
  } rows[] = {
      {"reference", {EnvSet{"X", "${PANELOOM_P}:/tools"}}, {{"X", "p:/tools"}}},
      {"exact names", {EnvSet{"X", "${paneloom_p}"}}, {{"X", "${paneloom_p}"}}},
      {"earlier change", {EnvSet{"A", "1"}, EnvSet{"B", "${A}2"}}, {{"A", "1"}, {"B", "12"}}},
      {"unset change",
       {EnvSet{"A", "1"}, EnvUnset{"A"}, EnvSet{"B", "${A}"}},
       {{"A", nullptr}, {"B", "${A}"}}},
      {"fixed variables are not looked up",
       {EnvSet{"X", "${TERM}"}},
       {{"X", "${TERM}"}, {"TERM", "xterm-256color"}}},
      {"names keep their case", {EnvSet{"term", "dumb"}}, {{"term", "dumb"}, {"TERM", "xterm-256color"}}},
      {"fixed variable replaced", {EnvSet{"TERM", "dumb"}}, {{"TERM", "dumb"}, {"COLORTERM", "truecolor"}}},
      {"fixed variable removed", {EnvUnset{"TERM_PROGRAM"}}, {{"TERM_PROGRAM", nullptr}}},
      {"host variable removed",
       {EnvUnset{"PANELOOM_P"}, EnvSet{"Y", "${PANELOOM_P}"}},
       {{"PANELOOM_P", nullptr}, {"Y", "${PANELOOM_P}"}}},
      {"unset of another case", {EnvUnset{"panelooM_P"}}, {{"PANELOOM_P", "p"}}},
      {"self reference", {EnvSet{"PANELOOM_P", "${PANELOOM_P}:/x"}}, {{"PANELOOM_P", "p:/x"}}},
  };
  // Each row is composed afresh from the host environment, so no row's changes carry into the
  // next.
  for (const auto& row : rows) {
    const auto command = composed(with_env(row.env));
    for (const auto& [name, value] : row.expected) {
      const std::string* found = find(command, name);
      if (!value) {
        EXPECT_EQ(found, nullptr) << row.row << ": " << name;
      } else {
        // ASSERT stops the whole test here, so the dereference below never sees null, though later
        // rows are then skipped.
        ASSERT_NE(found, nullptr) << row.row << ": " << name;
        EXPECT_EQ(*found, value) << row.row << ": " << name;
      }
    }
  }
}

TEST(SpawnCommand, an_empty_key_changes_nothing) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_P", "p");
  // The environment with an empty-named set must equal the one with no changes, and composing must
  // still succeed.
  EXPECT_EQ(composed(with_env({EnvSet{"", "v"}})).env(), composed(with_env({})).env());
}

TEST(SpawnCommand, starts_from_the_host_environment_read_at_each_spawn) {
  testing::EnvironmentGuard guard;
  guard.set("PANELOOM_LATER", "one");
  const auto first = composed(with_env({EnvSet{"X", "${PANELOOM_LATER}"}}));
  guard.set("PANELOOM_LATER", "two");
  const auto second = composed(with_env({EnvSet{"X", "${PANELOOM_LATER}"}}));
  // The first command keeps the value read when it was composed, so each call takes its own
  // snapshot of the host.
  EXPECT_EQ(*find(first, "PANELOOM_LATER"), "one");
  EXPECT_EQ(*find(first, "X"), "one");
  EXPECT_EQ(*find(second, "PANELOOM_LATER"), "two");
  EXPECT_EQ(*find(second, "X"), "two");
}

// A value naming itself twice doubles at every entry: forty of them would pass any memory.
TEST(SpawnCommand, an_environment_past_the_systems_bound_is_refused_before_it_is_built) {
  testing::EnvironmentGuard guard;
  guard.set("A", "x");
  // Each entry doubles A, so after n entries it holds 2^n copies of x, and forty would reach 2^40
  // bytes.
  std::vector<EnvMutation> doubling(40, EnvSet{"A", "${A}${A}"});
  const auto refused = compose_command(with_env(doubling));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Argument list too long (os error 7)");

  // Many entries, each small, count together.
  const std::string tenth(platform::pty::environment_limit() / 10, 'y');
  std::vector<EnvMutation> many;
  for (int i = 0; i < 11; ++i) many.push_back(EnvSet{"B" + std::to_string(i), tenth});
  const auto crowded = compose_command(with_env(many));
  ASSERT_FALSE(crowded.ok());
  EXPECT_EQ(crowded.error(), "Argument list too long (os error 7)");

  // Replacing a value frees its room, and what fits is kept whole.
  std::vector<EnvMutation> replaced(11, EnvSet{"C", tenth});
  const auto fits = compose_command(with_env(replaced));
  ASSERT_TRUE(fits.ok()) << fits.error();
  EXPECT_EQ(*fits.value().find_env("C"), tenth);
}

}  // namespace
}  // namespace paneloom::pty

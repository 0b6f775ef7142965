/*
 * Checks expand_env_value, which replaces each ${NAME} whose NAME is exactly a key of the table
 * and copies every other character as it is. The cases pin down the edges: names that differ in
 * case, unterminated references, text substituted in not being scanned again, names that run to
 * the first closing brace, and the empty name.
 */
#include "pty/env_expansion.h"

#include <gtest/gtest.h>

namespace paneloom::pty {
namespace {

TEST(EnvExpansion, replaces_exact_names_once_and_copies_the_rest) {
  const platform::pty::Environment lookup{{"A", "1"}, {"R", "${A}"}, {"", "empty"}, {"A${A", "odd"}};
  const struct {
    const char* value;
    const char* expanded;
  } cases[] = {
      {"x${A}y", "x1y"},
      {"${A}${A}", "11"},
      {"$${A}", "$1"},
      {"${B}", "${B}"},
      {"${a}", "${a}"},
      {"${A", "${A"},
      {"${A}${", "1${"},
      {"${A}${B", "1${B"},
      {"no references", "no references"},
      {"", ""},
      // Substituted text is not scanned again.
      {"${R}", "${A}"},
      // The name runs to the first closing brace, "${" included.
      {"${A${A}}", "odd}"},
      {"${X${A}}", "${X${A}}"},
      {"${}", "empty"},
  };
  for (const auto& [value, expanded] : cases) EXPECT_EQ(expand_env_value(value, lookup), expanded) << value;
}

TEST(EnvExpansion, without_the_name_in_the_table_references_stay) {
  const platform::pty::Environment lookup{{"A", "1"}};
  // Without the key "A${A", the whole reference stays, and the inner ${A} is not expanded on its
  // own either.
  EXPECT_EQ(expand_env_value("${A${A}}", lookup), "${A${A}}");
  EXPECT_EQ(expand_env_value("${}", lookup), "${}");
}

}  // namespace
}  // namespace paneloom::pty

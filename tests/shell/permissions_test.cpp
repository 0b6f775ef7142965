/*
 * Checks PermissionAuthority. resolve turns grant declarations (window patterns and permission
 * names) into an authority or an error. authorize decides whether an operation may run on a
 * labelled window, and a refusal reads "<operation> not allowed on window <label>". "default"
 * stands for a fixed subset of operations, each name from WindowOperations can be granted alone,
 * and label_matches treats '*' as a wildcard in a pattern that must cover the whole label.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/window_operations.h"

namespace paneloom::shell {
namespace {

// On a resolve error this records a failure with its message and then still unwraps, so callers
// pass only declarations that are expected to resolve.
PermissionAuthority resolved(const std::vector<GrantDeclaration>& grants) {
  auto authority = PermissionAuthority::resolve(grants);
  EXPECT_TRUE(authority.ok()) << authority.error();
  return std::move(authority).value();
}

TEST(Permissions, the_default_set_grants_the_query_the_drag_region_and_listening_only) {
  // {{{"main"}, {"default"}}} is one grant: the window patterns {"main"} and the permissions
  // {"default"}.
  const auto authority = resolved({{{"main"}, {"default"}}});
  for (const char* granted :
       {"window.is_maximized", "window.drag_region_maximize", "event.listen", "event.unlisten"})
    EXPECT_TRUE(authority.authorize(granted, "main").ok()) << granted;
  for (const char* refused : {"window.minimize", "window.maximize", "window.unmaximize",
                              "window.toggle_maximize", "window.close", "window.start_dragging"})
    EXPECT_EQ(authority.authorize(refused, "main").error(),
              std::string(refused) + " not allowed on window main");
}

TEST(Permissions, operations_outside_every_grant_are_refused_with_their_name_and_the_window) {
  // A trailing space makes "window.close " a different name, and a grant for main says nothing
  // about a window labelled other.
  const auto authority = resolved({{{"main"}, {"default", "window.close"}}});
  EXPECT_TRUE(authority.authorize("window.close", "main").ok());
  for (const char* refused : {"window.set_title", "window.set_size", "window.set_position", "window.hide",
                              "window.create", "window.set_decorations", "event.emit", "window.close "})
    EXPECT_EQ(authority.authorize(refused, "main").error(),
              std::string(refused) + " not allowed on window main");
  EXPECT_EQ(authority.authorize("window.close", "other").error(), "window.close not allowed on window other");
}

TEST(Permissions, grants_apply_to_the_windows_their_patterns_match) {
  // Each grant applies only to windows its own patterns match; permissions do not carry over
  // between grants.
  const auto authority = resolved({{{"main"}, {"window.close"}}, {{"tool-*"}, {"window.minimize"}}});
  EXPECT_TRUE(authority.authorize("window.minimize", "tool-1").ok());
  EXPECT_FALSE(authority.authorize("window.minimize", "main").ok());
  EXPECT_FALSE(authority.authorize("window.close", "tool-1").ok());
}

TEST(Permissions, resolving_rejects_unknown_permissions_and_bad_window_patterns) {
  // Permission names are case-sensitive. An empty pattern list and a list holding an empty pattern
  // give different errors, and a space makes a pattern invalid.
  const std::pair<std::vector<GrantDeclaration>, std::string> cases[] = {
      {{{{"main"}, {"window.set_title"}}}, "unknown permission `window.set_title`"},
      {{{{"main"}, {"Default"}}}, "unknown permission `Default`"},
      {{{{}, {"default"}}}, "a grant names no window"},
      {{{{""}, {"default"}}}, "invalid window pattern ``"},
      {{{{"main window"}, {"default"}}}, "invalid window pattern `main window`"},
  };
  for (const auto& [grants, error] : cases) {
    auto authority = PermissionAuthority::resolve(grants);
    ASSERT_FALSE(authority.ok()) << error;
    EXPECT_EQ(authority.error(), error);
  }
}

TEST(Permissions, every_window_operation_is_granted_by_its_name_and_the_default_ones_by_default) {
  const auto defaults = WindowOperations::default_operations();
  const auto by_default = resolved({{{"main"}, {"default"}}});
  for (std::string_view operation : WindowOperations::operation_names()) {
    const auto by_name = resolved({{{"main"}, {std::string(operation)}}});
    EXPECT_TRUE(by_name.authorize(operation, "main").ok()) << operation;
    // The expectation for the default grant is taken from default_operations, so the test follows
    // that list whatever it contains.
    const bool in_default = std::find(defaults.begin(), defaults.end(), operation) != defaults.end();
    EXPECT_EQ(by_default.authorize(operation, "main").ok(), in_default) << operation;
  }
}

TEST(Permissions, window_patterns_match_whole_labels) {
  const struct {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},  {"main", "main2", false}, {"main", "mai", false},
      {"*", "anything", true}, {"*", "", true},          {"m*n", "main", true},
      {"m*n", "mains", false}, {"*-1", "tool-1", true},  {"Main", "main", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " " << c.label;
}

TEST(Permissions, shell_operations_are_the_dotted_names) {
  EXPECT_TRUE(is_shell_operation("window.close"));
  EXPECT_TRUE(is_shell_operation("event.listen"));
  // A name without a dot, such as "spawn_pty", is not a shell operation.
  EXPECT_FALSE(is_shell_operation("spawn_pty"));
  EXPECT_FALSE(is_shell_operation(""));
}

}  // namespace
}  // namespace paneloom::shell

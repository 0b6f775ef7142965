/*
 * Checks the environment variables chosen for the web page's process and the check for a graphics
 * card. web_process_variables takes whether hardware GL is available and returns name and value
 * pairs. LP_NUM_THREADS is set to "0" only without hardware GL, while the heap and painting
 * variables are set either way. has_render_node looks inside a folder; the tests build temporary
 * folders holding empty files with the chosen names.
 */
#include "platform/window/gtk_web_process_tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"

namespace paneloom::platform::window {
namespace {

using testing::TempDir;

// True only when one entry matches both the name and the value, so a variable with the same name
// but another value does not count.
bool sets(const std::vector<WebProcessVariable>& variables, std::string_view name, std::string_view value) {
  return std::ranges::any_of(variables, [&](const auto& v) { return v.name == name && v.value == value; });
}

TEST(WebProcessTuning, software_gl_draws_on_the_compositors_thread_and_a_graphics_card_is_left_alone) {
  EXPECT_TRUE(sets(web_process_variables(false), "LP_NUM_THREADS", "0"));
  // Matches on the name alone, so setting LP_NUM_THREADS to any value with hardware GL fails the
  // test.
  EXPECT_FALSE(std::ranges::any_of(web_process_variables(true),
                                   [](const auto& v) { return v.name == "LP_NUM_THREADS"; }));
}

TEST(WebProcessTuning, heap_and_painting_are_set_either_way) {
  for (const bool hardware_gl : {false, true}) {
    const auto variables = web_process_variables(hardware_gl);
    EXPECT_TRUE(sets(variables, "JSC_forceRAMSize", "536870912")) << hardware_gl;
    EXPECT_TRUE(sets(variables, "WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")) << hardware_gl;
  }
}

TEST(WebProcessTuning, only_a_render_node_counts_as_a_graphics_card) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    bool card;
  };
  const Case cases[] = {
      {"an empty folder", {}, false},
      {"a primary node only (no GL through it)", {"card0"}, false},
      {"a render node", {"card0", "renderD128"}, true},
      {"a render node alone", {"renderD129"}, true},
  };
  for (const auto& c : cases) {
    TempDir dri;
    // Each entry is written as a one-byte file so that it exists; only its name is looked at.
    for (const auto& entry : c.entries) std::ofstream(dri / entry).put('\0');
    EXPECT_EQ(has_render_node(dri.path()), c.card) << c.what;
  }
}

TEST(WebProcessTuning, a_missing_or_unreadable_folder_is_no_graphics_card) {
  TempDir dir;
  // A path that does not exist answers false rather than failing, and so does a path that names a
  // plain file.
  EXPECT_FALSE(has_render_node(dir / "no-such-folder"));
  std::ofstream(dir / "a-file").put('\0');
  EXPECT_FALSE(has_render_node(dir / "a-file"));
}

}  // namespace
}  // namespace paneloom::platform::window

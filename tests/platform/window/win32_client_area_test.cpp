#include "platform/window/win32_client_area.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <ostream>

namespace paneloom::platform::window {
namespace {

struct Case {
  const char* name;
  ClientAreaState state;
  RECT client;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A 1920 × 1080 monitor at (1920, 0), to the right of the primary one, its taskbar at the bottom
// (40 px) unless it hides itself; the window's proposed rectangle as the system gives it.
constexpr RECT kMonitor{1920, 0, 3840, 1080};
constexpr RECT kWorkArea{1920, 0, 3840, 1040};
// Maximised, the window reaches past the monitor by the system's frame (8 px at 96 DPI).
constexpr RECT kMaximisedWindow{1912, -8, 3848, 1048};

constexpr AutoHideEdges bit(UINT edge) { return 1u << edge; }

constexpr ClientAreaState maximised(RECT work_area, AutoHideEdges auto_hide) {
  return {.window = kMaximisedWindow,
          .border = 8,
          .maximized = true,
          .work_area = work_area,
          .auto_hide = auto_hide};
}

class FramelessClientArea : public ::testing::TestWithParam<Case> {};

TEST_P(FramelessClientArea, is_the_page_the_window_shows) {
  const RECT got = frameless_client_area(GetParam().state);
  const RECT& want = GetParam().client;
  EXPECT_TRUE(EqualRect(&got, &want)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FramelessClientArea,
    ::testing::Values(
        // Restored: the page reaches the top edge; the border lies beside it on the other three sides.
        Case{"restored", {.window = {100, 50, 1116, 738}, .border = 8}, {108, 50, 1108, 730}},
        Case{"restored at 150 %", {.window = {-20, 10, 1504, 1042}, .border = 12}, {-8, 10, 1492, 1030}},
        Case{"not resizable", {.window = {100, 50, 1100, 730}, .border = 0}, {100, 50, 1100, 730}},
        // Maximised: the work area, whatever the frame the window reaches past the monitor with.
        Case{"maximised", maximised(kWorkArea, 0), kWorkArea},
        Case{"maximised, a frame of another size",
             {.window = {1908, -12, 3852, 1052}, .border = 12, .maximized = true, .work_area = kWorkArea},
             kWorkArea},
        // An auto-hiding taskbar leaves the work area the whole monitor: its edge keeps a pixel.
        Case{
            "auto-hiding taskbar at the bottom", maximised(kMonitor, bit(ABE_BOTTOM)), {1920, 0, 3840, 1079}},
        Case{"auto-hiding taskbar on the left", maximised(kMonitor, bit(ABE_LEFT)), {1921, 0, 3840, 1080}},
        Case{"auto-hiding taskbars at the top and on the right",
             maximised(kMonitor, bit(ABE_TOP) | bit(ABE_RIGHT)),
             {1920, 1, 3839, 1080}},
        // A restored window covers no taskbar: it keeps its page.
        Case{"restored beside an auto-hiding taskbar",
             {.window = {100, 50, 1116, 738},
              .border = 8,
              .work_area = kMonitor,
              .auto_hide = bit(ABE_BOTTOM)},
             {108, 50, 1108, 730}}));

}  // namespace
}  // namespace paneloom::platform::window

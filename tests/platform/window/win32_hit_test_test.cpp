#include "platform/window/win32_hit_test.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace paneloom::platform::window {
namespace {

struct Hit {
  int x;
  int y;
  LRESULT code;
};

void PrintTo(const Hit& hit, std::ostream* out) { *out << hit.x << "," << hit.y; }

// A 1000 × 680 window at 96 DPI: the border is 4 px, a corner reaches 10 px along either side; a
// drag region runs along the top, from the border inwards.
const std::vector<RECT> kDragRegions = {{0, 0, 1000, 36}};

class FrameHitTest : public ::testing::TestWithParam<Hit> {};

TEST_P(FrameHitTest, answers_the_zone_of_the_point) {
  const FrameState frame{.client = {1000, 680}, .dpi = 96, .drag_regions = kDragRegions};
  const Hit& hit = GetParam();
  EXPECT_EQ(frame_hit_test(frame, POINT{hit.x, hit.y}), hit.code) << hit.x << "," << hit.y;
}

INSTANTIATE_TEST_SUITE_P(Zones, FrameHitTest,
                         ::testing::Values(
                             // sides, at their first and last pixel
                             Hit{500, 0, HTTOP}, Hit{500, 3, HTTOP}, Hit{500, 679, HTBOTTOM},
                             Hit{500, 676, HTBOTTOM}, Hit{0, 300, HTLEFT}, Hit{3, 300, HTLEFT},
                             Hit{999, 300, HTRIGHT}, Hit{996, 300, HTRIGHT},
                             // corners, reached along either side
                             Hit{0, 0, HTTOPLEFT}, Hit{9, 0, HTTOPLEFT}, Hit{0, 9, HTTOPLEFT},
                             Hit{10, 0, HTTOP}, Hit{0, 10, HTLEFT}, Hit{999, 0, HTTOPRIGHT},
                             Hit{990, 3, HTTOPRIGHT}, Hit{996, 9, HTTOPRIGHT}, Hit{989, 0, HTTOP},
                             Hit{0, 679, HTBOTTOMLEFT}, Hit{9, 676, HTBOTTOMLEFT}, Hit{3, 670, HTBOTTOMLEFT},
                             Hit{999, 679, HTBOTTOMRIGHT}, Hit{990, 679, HTBOTTOMRIGHT},
                             Hit{999, 670, HTBOTTOMRIGHT}, Hit{999, 669, HTRIGHT},
                             // the drag region inside the border, then the page
                             Hit{4, 4, HTCAPTION}, Hit{500, 35, HTCAPTION}, Hit{500, 36, HTCLIENT},
                             Hit{4, 300, HTCLIENT}, Hit{500, 675, HTCLIENT}, Hit{995, 300, HTCLIENT},
                             // outside the window
                             Hit{-1, 300, HTNOWHERE}, Hit{1000, 300, HTNOWHERE}, Hit{500, 680, HTNOWHERE}));

TEST(FrameHitTest, a_maximised_window_has_no_border) {
  const FrameState frame{.client = {1000, 680}, .maximized = true, .drag_regions = kDragRegions};
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 0}), HTCAPTION);
  EXPECT_EQ(frame_hit_test(frame, POINT{500, 0}), HTCAPTION);
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 300}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{999, 679}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{500, 679}), HTCLIENT);
}

TEST(FrameHitTest, a_window_that_does_not_resize_has_no_border) {
  const FrameState frame{.client = {1000, 680}, .resizable = false};
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 0}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{999, 300}), HTCLIENT);
}

TEST(FrameHitTest, the_border_grows_with_the_dpi) {
  // At 192 DPI: an 8 px border, corners of 20 px.
  const FrameState frame{.client = {2000, 1360}, .dpi = 192};
  EXPECT_EQ(frame_hit_test(frame, POINT{7, 600}), HTLEFT);
  EXPECT_EQ(frame_hit_test(frame, POINT{8, 600}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{19, 1352}), HTBOTTOMLEFT);
  EXPECT_EQ(frame_hit_test(frame, POINT{20, 1352}), HTBOTTOM);
  EXPECT_EQ(frame_hit_test(frame, POINT{1992, 19}), HTTOPRIGHT);
  EXPECT_EQ(frame_hit_test(frame, POINT{1992, 20}), HTRIGHT);
}

}  // namespace
}  // namespace paneloom::platform::window

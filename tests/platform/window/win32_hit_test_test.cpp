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

// A 1000 × 680 page at 96 DPI with an 8 px sizing border beside it on the left, right and bottom
// (client coordinates run from -8 to 1007 across, 0 to 687 down); the top edge lies over the page,
// 4 px deep; a corner reaches 10 px into the page along either side. A drag region runs along the
// top.
const std::vector<RECT> kDragRegions = {{0, 0, 1000, 36}};

class FrameHitTest : public ::testing::TestWithParam<Hit> {};

TEST_P(FrameHitTest, answers_the_zone_of_the_point) {
  const FrameState frame{.client = {1000, 680}, .border = 8, .dpi = 96, .drag_regions = kDragRegions};
  const Hit& hit = GetParam();
  EXPECT_EQ(frame_hit_test(frame, POINT{hit.x, hit.y}), hit.code) << hit.x << "," << hit.y;
}

INSTANTIATE_TEST_SUITE_P(Zones, FrameHitTest,
                         ::testing::Values(
                             // the top edge over the page, at its first and last row
                             Hit{500, 0, HTTOP}, Hit{500, 3, HTTOP},
                             // the border beside the page, at its outer and inner pixel
                             Hit{500, 687, HTBOTTOM}, Hit{500, 680, HTBOTTOM}, Hit{-8, 300, HTLEFT},
                             Hit{-1, 300, HTLEFT}, Hit{1007, 300, HTRIGHT}, Hit{1000, 300, HTRIGHT},
                             // corners, reached along either side, from the border and from the page
                             Hit{-8, 0, HTTOPLEFT}, Hit{9, 0, HTTOPLEFT}, Hit{-1, 9, HTTOPLEFT},
                             Hit{10, 0, HTTOP}, Hit{-1, 10, HTLEFT}, Hit{1007, 0, HTTOPRIGHT},
                             Hit{990, 3, HTTOPRIGHT}, Hit{1000, 9, HTTOPRIGHT}, Hit{989, 0, HTTOP},
                             Hit{-8, 687, HTBOTTOMLEFT}, Hit{9, 680, HTBOTTOMLEFT},
                             Hit{-1, 670, HTBOTTOMLEFT}, Hit{1007, 687, HTBOTTOMRIGHT},
                             Hit{990, 687, HTBOTTOMRIGHT}, Hit{1000, 670, HTBOTTOMRIGHT},
                             Hit{1000, 669, HTRIGHT},
                             // the page reaches the border on three sides: the drag region, the page
                             Hit{0, 4, HTCAPTION}, Hit{500, 35, HTCAPTION}, Hit{500, 36, HTCLIENT},
                             Hit{0, 300, HTCLIENT}, Hit{500, 679, HTCLIENT}, Hit{999, 300, HTCLIENT},
                             // outside the window
                             Hit{-9, 300, HTNOWHERE}, Hit{1008, 300, HTNOWHERE}, Hit{500, 688, HTNOWHERE},
                             Hit{500, -1, HTNOWHERE}));

TEST(FrameHitTest, a_maximised_window_has_no_border) {
  const FrameState frame{.client = {1000, 680}, .border = 8, .maximized = true, .drag_regions = kDragRegions};
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 0}), HTCAPTION);
  EXPECT_EQ(frame_hit_test(frame, POINT{500, 0}), HTCAPTION);
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 300}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{999, 679}), HTCLIENT);
  // Its frame lies off the monitor, or on an auto-hiding taskbar's pixel: none of the page's.
  EXPECT_EQ(frame_hit_test(frame, POINT{-1, 300}), HTNOWHERE);
  EXPECT_EQ(frame_hit_test(frame, POINT{500, 680}), HTNOWHERE);
}

TEST(FrameHitTest, a_window_that_does_not_resize_has_no_border) {
  const FrameState frame{.client = {1000, 680}, .resizable = false};
  EXPECT_EQ(frame_hit_test(frame, POINT{0, 0}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{999, 300}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{500, 679}), HTCLIENT);
}

TEST(FrameHitTest, the_top_edge_and_the_corners_grow_with_the_dpi) {
  // At 192 DPI: the top edge 8 px deep, corners of 20 px; the border is the system's, as given.
  const FrameState frame{.client = {2000, 1360}, .border = 16, .dpi = 192};
  EXPECT_EQ(frame_hit_test(frame, POINT{600, 7}), HTTOP);
  EXPECT_EQ(frame_hit_test(frame, POINT{600, 8}), HTCLIENT);
  EXPECT_EQ(frame_hit_test(frame, POINT{-16, 600}), HTLEFT);
  EXPECT_EQ(frame_hit_test(frame, POINT{19, 1360}), HTBOTTOMLEFT);
  EXPECT_EQ(frame_hit_test(frame, POINT{20, 1360}), HTBOTTOM);
  EXPECT_EQ(frame_hit_test(frame, POINT{2000, 19}), HTTOPRIGHT);
  EXPECT_EQ(frame_hit_test(frame, POINT{2000, 20}), HTRIGHT);
}

}  // namespace
}  // namespace paneloom::platform::window

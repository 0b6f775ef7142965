/*
 * Exercises Win32Window, a frameless top-level window whose whole client area is the page. The
 * tests cover its styles and borders, its DPI-scaled size and minimum, hit testing of the border,
 * drag region and page, its placement, maximise and minimise, size and move notices, the close
 * handshake with the page through shell::WindowOperations, the end of a session, and reading the
 * clipboard. Most tests use the fixture, which creates the window from main_window(), shows it,
 * pumps messages for 100ms and records its destruction in `destroyed`. Sizes are written at 96 DPI
 * and converted with scaled(), so the expectations hold at any display scale.
 */
#include "platform/window/win32_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/window_operations.h"
#include "support/eventually.h"
#include "support/win32_message_pump.h"

namespace paneloom::platform::window {
namespace {

using namespace std::chrono_literals;

shell::WindowConfig main_window() {
  shell::WindowConfig config;
  config.title = "Paneloom — 視窗";
  config.width = 1000;
  config.height = 680;
  config.min_width = 480;
  config.min_height = 320;
  config.decorations = false;
  config.dark_theme = true;
  return config;
}

// MulDiv multiplies first and then divides with rounding, so no precision is lost: at 144 DPI,
// 1000 becomes 1000 × 144 / 96 = 1500.
int scaled(int pixels, HWND hwnd) { return MulDiv(pixels, static_cast<int>(GetDpiForWindow(hwnd)), 96); }

// The outer rectangle, sizing border included.
SIZE window_size(HWND hwnd) {
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// A client rectangle always has left and top at 0, so right and bottom are the width and height.
SIZE client_size(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return {client.right, client.bottom};
}

// The system's sizing frame, which the window keeps beside its page on the left, right and bottom.
int resize_border(HWND hwnd) {
  const UINT dpi = GetDpiForWindow(hwnd);
  // Both metrics are taken for the window's own DPI, so the value matches the border the window
  // keeps on a scaled monitor.
  return GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

// Resizes the window so that its page is `width` × `height` pixels.
void set_client_size(HWND hwnd, int width, int height) {
  const int border = resize_border(hwnd);
  // The width grows by a border on each side and the height by one border only, because the page
  // reaches the top edge. With a border of 8, an 800 × 600 page needs an 816 × 608 window.
  SetWindowPos(hwnd, nullptr, 0, 0, width + 2 * border, height + border, SWP_NOMOVE | SWP_NOZORDER);
}

using testing::pump_messages_for;

// Runs the window's messages until `done` holds, within `limit`.
::testing::AssertionResult pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                                      std::source_location where = std::source_location::current()) {
  // Each attempt pumps the queued messages before it tests `done`, so the condition sees what
  // posted messages have changed.
  return testing::eventually(
      [&] {
        testing::pump_messages();
        return done();
      },
      limit, where);
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test program links the program's resources: its icon group and its manifest.
    auto made = Win32Window::create(main_window(), shell::WindowIcon{}, GetModuleHandleW(nullptr));
    // A fatal failure in SetUp skips the test body, so `window` is set in every body that runs.
    ASSERT_TRUE(made.ok()) << made.error();
    window = std::move(made).value();
    // Registered before show, so any destruction during the test is seen.
    window->on_destroyed([this] { destroyed = true; });
    window->show();
    // Lets the messages that showing sends settle before the test measures anything.
    pump_messages_for(100ms);
  }

  // x and y are offsets from the window's outer top-left corner, sizing border included. They are
  // converted to screen coordinates, which WM_NCHITTEST expects, and MAKELPARAM packs them into
  // the low and high words.
  LRESULT hit(int x, int y) const {
    RECT frame{};
    GetWindowRect(window->hwnd(), &frame);
    return SendMessageW(window->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(frame.left + x, frame.top + y));
  }

  std::unique_ptr<Win32Window> window;
  bool destroyed = false;
};

TEST_F(Win32WindowTest, is_frameless_with_the_styles_that_give_snap_and_maximise) {
  const HWND hwnd = window->hwnd();
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  // Masking and then comparing with the same mask requires all four bits to be set, not just any
  // of them, even though the window draws no caption.
  EXPECT_EQ(style & (WS_THICKFRAME | WS_CAPTION | WS_MAXIMIZEBOX | WS_MINIMIZEBOX),
            static_cast<DWORD>(WS_THICKFRAME | WS_CAPTION | WS_MAXIMIZEBOX | WS_MINIMIZEBOX));
  // The page reaches the window's top edge; the sizing border lies beside it on the other sides.
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const int border = resize_border(hwnd);
  ASSERT_GT(border, 0);
  // The left, right and bottom gaps are each one border, and the top gap is zero.
  EXPECT_EQ(origin.x - frame.left, border);
  EXPECT_EQ(origin.y, frame.top);
  const SIZE client = client_size(hwnd);
  EXPECT_EQ(frame.right - (origin.x + client.cx), border);
  EXPECT_EQ(frame.bottom - (origin.y + client.cy), border);

  wchar_t title[64]{};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"Paneloom — 視窗");
  // An empty WindowIcon is passed, yet both the large and the small icon must be set.
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(Win32WindowTest, its_page_is_the_configured_size_for_its_dpi) {
  const HWND hwnd = window->hwnd();
  const SIZE client = client_size(hwnd);
  EXPECT_EQ(client.cx, scaled(1000, hwnd));
  EXPECT_EQ(client.cy, scaled(680, hwnd));
  // content_bounds is in client coordinates and starts at the client origin.
  const RECT content = window->content_bounds();
  EXPECT_EQ(content.left, 0);
  EXPECT_EQ(content.top, 0);
  EXPECT_EQ(content.right, scaled(1000, hwnd));
  EXPECT_EQ(content.bottom, scaled(680, hwnd));
}

// Where the window was as it was made (CW_USEDEFAULT), seen by a hook on this thread's messages.
std::optional<POINT> placed_at;
// A hook procedure is a plain function and cannot capture state, so the position goes into the
// global placed_at. It records the frame at WM_CREATE, before create can move the window. The
// `!placed_at` check keeps only the first window of the class.
LRESULT CALLBACK remember_placement(int code, WPARAM wparam, LPARAM lparam) {
  const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lparam);
  wchar_t name[64]{};
  if (code == HC_ACTION && message.message == WM_CREATE && !placed_at &&
      GetClassNameW(message.hwnd, name, 64) > 0 && std::wstring(name) == L"PaneloomMainWindow") {
    RECT frame{};
    GetWindowRect(message.hwnd, &frame);
    placed_at = POINT{frame.left, frame.top};
  }
  // Passes the message along so the hook does not change how the window is created.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST(Win32WindowPlacement, stays_where_the_system_placed_it) {
  // Cleared first, so a value from an earlier run cannot satisfy the assertion below.
  placed_at.reset();
  // WH_CALLWNDPROC with this thread's id sees only messages sent to this thread's windows. The
  // hook is removed right after create, so later windows are not recorded.
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &remember_placement, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  auto made = Win32Window::create(main_window(), shell::WindowIcon{}, GetModuleHandleW(nullptr));
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(made.ok()) << made.error();
  const auto window = std::move(made).value();
  window->show();
  pump_messages_for(50ms);
  ASSERT_TRUE(placed_at.has_value());
  RECT frame{};
  GetWindowRect(window->hwnd(), &frame);
  // Nothing after creation may have moved the window from where the system placed it with
  // CW_USEDEFAULT.
  EXPECT_EQ(frame.left, placed_at->x);
  EXPECT_EQ(frame.top, placed_at->y);
}

TEST_F(Win32WindowTest, keeps_its_minimum_size) {
  const HWND hwnd = window->hwnd();
  MINMAXINFO limits{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const int border = resize_border(hwnd);
  // The minimum track size is the page's minimum plus the frame: two borders across and one down,
  // as in set_client_size.
  EXPECT_EQ(limits.ptMinTrackSize.x, scaled(480, hwnd) + 2 * border);
  EXPECT_EQ(limits.ptMinTrackSize.y, scaled(320, hwnd) + border);

  // The minimum is the page's: 480 × 320, as the web view gets it.
  SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  const SIZE client = client_size(hwnd);
  // Asking for 100 × 100 is clamped up to the minimum, so the page comes out at exactly 480 × 320
  // scaled.
  EXPECT_EQ(client.cx, scaled(480, hwnd));
  EXPECT_EQ(client.cy, scaled(320, hwnd));
  const RECT content = window->content_bounds();
  EXPECT_EQ(content.right - content.left, scaled(480, hwnd));
  EXPECT_EQ(content.bottom - content.top, scaled(320, hwnd));
}

TEST_F(Win32WindowTest, answers_hit_tests_with_its_border_drag_region_and_page) {
  const HWND hwnd = window->hwnd();
  const SIZE size = window_size(hwnd);
  const int border = resize_border(hwnd);
  // The drag region is a band 36 units tall across the full page width, in client coordinates.
  window->set_drag_regions({RECT{0, 0, client_size(hwnd).cx, scaled(36, hwnd)}});
  EXPECT_EQ(hit(0, 0), HTTOPLEFT);
  EXPECT_EQ(hit(size.cx - 1, size.cy - 1), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(0, size.cy / 2), HTLEFT);
  // border - 1 is the last pixel of the left border, so it still resizes.
  EXPECT_EQ(hit(border - 1, size.cy / 2), HTLEFT);
  // size.cx - border is the first pixel of the right border.
  EXPECT_EQ(hit(size.cx - border, size.cy / 2), HTRIGHT);
  EXPECT_EQ(hit(size.cx / 2, size.cy - border), HTBOTTOM);
  // The page reaches the top, yet y = 0 still answers HTTOP: the top resize band lies over the
  // page.
  EXPECT_EQ(hit(size.cx / 2, 0), HTTOP);
  // y = 20 is below the top band and inside the drag region, so it moves the window.
  EXPECT_EQ(hit(size.cx / 2, scaled(20, hwnd)), HTCAPTION);
  // The page begins right beside the border.
  EXPECT_EQ(hit(border, size.cy / 2), HTCLIENT);
  // The last row above the bottom border belongs to the page.
  EXPECT_EQ(hit(size.cx / 2, size.cy - border - 1), HTCLIENT);
}

// The web view's windows cover the whole page, and the system asks them, not the main window,
// where a point over the page lies: the top edge keeps a window of its own above them.
TEST_F(Win32WindowTest, its_top_edge_resizes_it_above_a_web_view_that_covers_the_page) {
  const HWND hwnd = window->hwnd();
  const RECT content = window->content_bounds();
  // A STATIC child covering the whole content area, as the web view's windows do.
  HWND page = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, content.left, content.top,
                              content.right - content.left, content.bottom - content.top, hwnd, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(page, nullptr);
  // Made the topmost child, as the system makes a new one (the web view's are).
  SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump_messages_for(50ms);
  // The topmost of the window's children at a point, and its answer to the system's hit test.
  const auto window_at = [&](int x, int y) {
    // ChildWindowFromPointEx takes client coordinates and WM_NCHITTEST takes screen coordinates,
    // so the point is converted before it is sent to the child that was found.
    const HWND found = ChildWindowFromPointEx(hwnd, POINT{x, y}, CWP_SKIPINVISIBLE);
    POINT point{x, y};
    ClientToScreen(hwnd, &point);
    return std::make_pair(found, SendMessageW(found, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)));
  };
  const int width = client_size(hwnd).cx;
  // The top band is 4 units tall: y = edge - 1 is its last row, and y = edge falls through to the
  // page.
  const int edge = scaled(4, hwnd);
  for (const auto& [x, y, code] : {std::tuple{width / 2, 0, HTTOP}, std::tuple{width / 2, edge - 1, HTTOP},
                                   std::tuple{0, 0, HTTOPLEFT}, std::tuple{width - 1, 0, HTTOPRIGHT}}) {
    const auto [found, hit_code] = window_at(x, y);
    // Each edge point must land on a child of the main window that is not the page, and that child
    // must answer with the resize code.
    EXPECT_NE(found, page) << x << "," << y;
    EXPECT_EQ(GetParent(found), hwnd) << x << "," << y;
    EXPECT_EQ(hit_code, code) << x << "," << y;
  }
  EXPECT_EQ(window_at(width / 2, edge).first, page);
  EXPECT_EQ(window_at(0, scaled(300, hwnd)).first, page);

  // A child that does not tell its parent it was made lies above the edge until it is raised.
  HWND quiet = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                               scaled(40, hwnd), hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(quiet, nullptr);
  SetWindowPos(quiet, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump_messages_for(50ms);
  // A child created without notifying its parent covers the edge until raise_top_edge is called.
  ASSERT_EQ(window_at(width / 2, 0).first, quiet);
  window->raise_top_edge();
  // After the raise, y = 0 answers HTTOP again, while y = edge still belongs to the quiet child,
  // so only the band is lifted above it.
  EXPECT_EQ(window_at(width / 2, 0).second, HTTOP);
  EXPECT_EQ(window_at(width / 2, edge).first, quiet);
  DestroyWindow(quiet);

  // Maximised, the window has no edge to resize by: the page is the page up to the top.
  window->maximize();
  pump_messages_for(50ms);
  // Maximised, the page itself is found at y = 0.
  EXPECT_EQ(window_at(client_size(hwnd).cx / 2, 0).first, page);
  DestroyWindow(page);
}

TEST_F(Win32WindowTest, maximises_restores_and_toggles) {
  const HWND hwnd = window->hwnd();
  // Saved so the restored size can be compared after unmaximize.
  const SIZE restored = window_size(hwnd);
  EXPECT_FALSE(window->is_maximized());

  window->maximize();
  pump_messages_for(50ms);
  ASSERT_TRUE(window->is_maximized());
  EXPECT_TRUE(IsZoomed(hwnd));
  // The page is the monitor's work area, whatever the frame the window reaches past it with.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  POINT corner{0, 0};
  ClientToScreen(hwnd, &corner);
  const SIZE client = client_size(hwnd);
  EXPECT_EQ(corner.x, monitor.rcWork.left);
  EXPECT_EQ(corner.y, monitor.rcWork.top);
  EXPECT_EQ(client.cx, monitor.rcWork.right - monitor.rcWork.left);
  EXPECT_EQ(client.cy, monitor.rcWork.bottom - monitor.rcWork.top);
  const RECT content = window->content_bounds();
  EXPECT_EQ(content.right - content.left, client.cx);
  EXPECT_EQ(content.bottom - content.top, client.cy);
  // Maximised, the corner of the page answers HTCLIENT: there is no top band to resize by.
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTCLIENT);

  window->unmaximize();
  pump_messages_for(50ms);
  EXPECT_FALSE(window->is_maximized());
  EXPECT_EQ(window_size(hwnd).cx, restored.cx);
  EXPECT_EQ(window_size(hwnd).cy, restored.cy);
  window->unmaximize();  // not maximised: nothing changes
  EXPECT_FALSE(window->is_maximized());
  EXPECT_FALSE(IsIconic(hwnd));

  // Checked without pumping messages, so each call must update the state by itself;
  // drag_region_maximize toggles the same way.
  window->toggle_maximize();
  EXPECT_TRUE(window->is_maximized());
  window->toggle_maximize();
  EXPECT_FALSE(window->is_maximized());
  window->drag_region_maximize();
  EXPECT_TRUE(window->is_maximized());
  window->drag_region_maximize();
  EXPECT_FALSE(window->is_maximized());
}

TEST_F(Win32WindowTest, minimises) {
  window->minimize();
  pump_messages_for(50ms);
  EXPECT_TRUE(IsIconic(window->hwnd()));
  EXPECT_FALSE(window->is_maximized());
}

TEST_F(Win32WindowTest, the_page_fills_the_client_area_at_every_size) {
  const HWND hwnd = window->hwnd();
  std::vector<RECT> layouts;
  // on_layout receives the content rectangle each time the size changes.
  window->on_layout([&](RECT content) { layouts.push_back(content); });
  set_client_size(hwnd, scaled(800, hwnd), scaled(600, hwnd));
  // Checked without pumping, so the layout is reported while SetWindowPos runs; SetWindowPos sends
  // WM_SIZE synchronously.
  ASSERT_FALSE(layouts.empty());
  const RECT want{0, 0, scaled(800, hwnd), scaled(600, hwnd)};
  EXPECT_TRUE(EqualRect(&layouts.back(), &want)) << layouts.back().left << "," << layouts.back().top << " "
                                                 << layouts.back().right << "," << layouts.back().bottom;
}

TEST_F(Win32WindowTest, tells_each_new_size_at_96_dpi) {
  const HWND hwnd = window->hwnd();
  std::vector<std::pair<int, int>> sizes;
  shell::NativeWindowEvents events;
  events.resized = [&](int width, int height) { sizes.emplace_back(width, height); };
  window->set_events(std::move(events));
  set_client_size(hwnd, scaled(800, hwnd), scaled(600, hwnd));
  ASSERT_EQ(sizes.size(), 1u);
  // The notice is in 96-DPI units: a page of scaled(800) × scaled(600) pixels is reported as 800 ×
  // 600.
  EXPECT_EQ(sizes.back(), std::make_pair(800, 600));
  // The same size again is no news.
  set_client_size(hwnd, scaled(800, hwnd), scaled(600, hwnd));
  EXPECT_EQ(sizes.size(), 1u);
  // Maximising may settle in more than one step; the last news is the maximised size.
  window->maximize();
  // Waits for at least a second notice and for the window to be zoomed.
  ASSERT_TRUE(pump_until([&] { return sizes.size() >= 2 && IsZoomed(hwnd); }, 10s)) << "no maximised size";
  // The news of the maximised size may come after the window is zoomed on a loaded machine.
  pump_until([&] { return sizes.back() != std::make_pair(800, 600); }, 10s);
  pump_messages_for(50ms);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
  // The expected size is the client size converted back to 96 DPI: a client width of 2880 at 192
  // DPI is reported as 1440.
  EXPECT_EQ(sizes.back(), std::make_pair(MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi)));
  EXPECT_NE(sizes.back(), std::make_pair(800, 600));
}

TEST_F(Win32WindowTest, tells_when_it_moved) {
  int moves = 0;
  window->on_moved([&] { ++moves; });
  RECT frame{};
  GetWindowRect(window->hwnd(), &frame);
  SetWindowPos(window->hwnd(), nullptr, frame.left + 40, frame.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // A move is reported while SetWindowPos runs.
  EXPECT_GE(moves, 1);
  const int after_move = moves;
  SetWindowPos(window->hwnd(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  // A resize with SWP_NOMOVE must not count as a move.
  EXPECT_EQ(moves, after_move);
}

TEST_F(Win32WindowTest, a_close_nobody_answers_for_closes_at_once) {
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until([&] { return destroyed; }, 2s)) << "the window was not destroyed";
  // Once the window is destroyed, hwnd() returns null.
  EXPECT_EQ(window->hwnd(), nullptr);
}

// The window operations on this window, with the events they emit into the page.
struct Operations {
  // `emitted` is declared before `operations`, so it is constructed before the callback can push
  // into it and is destroyed after. Only event names are recorded, in order.
  explicit Operations(Win32Window& window)
      : operations(window, [this](std::string_view name, std::string) { emitted.emplace_back(name); }) {}

  void listen(const char* event) {
    // Performing event.listen is how the page asks for the close to be routed to it.
    ASSERT_TRUE(operations.perform("event.listen", nlohmann::json{{"event", event}}).ok());
  }

  std::vector<std::string> emitted;
  shell::WindowOperations operations;
};

TEST_F(Win32WindowTest, a_close_the_page_does_not_answer_waits_then_closes_anyway) {
  Operations page(*window);
  page.listen("window.close_requested");
  const auto start = std::chrono::steady_clock::now();
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  // After 300ms the page has been asked exactly once and the window still stands.
  pump_messages_for(300ms);
  EXPECT_EQ(page.emitted, std::vector<std::string>{"window.close_requested"});
  EXPECT_FALSE(destroyed);
  // A second WM_CLOSE during the wait emits nothing more.
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);  // asked once only
  ASSERT_TRUE(pump_until([&] { return destroyed; }, 5s)) << "the window was not closed after the wait";
  EXPECT_EQ(page.emitted.size(), 1u);
  // The window is destroyed no earlier than 1400ms after the first close, which is the lower bound
  // on the wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST_F(Win32WindowTest, the_page_closes_the_window_it_was_asked_to) {
  Operations page(*window);
  page.listen("window.close_requested");
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  pump_messages_for(100ms);
  ASSERT_FALSE(destroyed);
  ASSERT_TRUE(page.operations.perform("window.close", nlohmann::json::object()).ok());
  // The page's window.close destroys the window before perform returns.
  EXPECT_TRUE(destroyed);
  // The wait's timer went with the window: nothing fires later.
  pump_messages_for(1700ms);
}

TEST_F(Win32WindowTest, a_close_the_page_does_not_listen_for_closes_at_once) {
  Operations page(*window);
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until([&] { return destroyed; }, 2s)) << "the window was not destroyed";
  // Operations exists but nothing listened, so the close goes ahead and nothing is emitted.
  EXPECT_TRUE(page.emitted.empty());
}

// At logout the system ends the process once the window has answered its end of session.
TEST_F(Win32WindowTest, the_end_of_the_session_waits_for_the_page_to_close_the_window) {
  Operations page(*window);
  page.listen("window.close_requested");
  // A TIMERPROC is a plain function pointer, so the lambda cannot capture and reaches the page
  // through statics.
  static Operations* closing = nullptr;
  static bool closed_by_page = false;
  closing = &page;
  closed_by_page = false;
  // The page's answer comes through the window's messages, as the web view's do.
  SetTimer(window->hwnd(), 77, 100, [](HWND hwnd, UINT, UINT_PTR timer, DWORD) {
    KillTimer(hwnd, timer);
    closed_by_page = closing->operations.perform("window.close", nlohmann::json::object()).ok();
  });
  // TRUE lets the session end.
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window->hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  // WM_ENDSESSION returned only after the page's close had destroyed the window.
  EXPECT_TRUE(destroyed) << "the end of the session was answered before the window closed";
  EXPECT_TRUE(closed_by_page) << "the page's own close was not taken";
  EXPECT_EQ(page.emitted, std::vector<std::string>{"window.close_requested"});
}

TEST_F(Win32WindowTest, the_end_of_the_session_closes_a_window_the_page_does_not_close_after_the_wait) {
  Operations page(*window);
  page.listen("window.close_requested");
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(window->hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  // With no answer from the page, WM_ENDSESSION returns only after the wait has run out and the
  // window is destroyed, at least 1400ms after the start.
  EXPECT_TRUE(destroyed) << "the end of the session was answered before the window closed";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST_F(Win32WindowTest, a_session_end_that_was_called_off_leaves_the_window) {
  // wParam FALSE means the session is not ending, so the window must stay.
  SendMessageW(window->hwnd(), WM_ENDSESSION, FALSE, 0);
  pump_messages_for(100ms);
  EXPECT_FALSE(destroyed);
}

TEST_F(Win32WindowTest, dragging_needs_the_primary_button_held) {
  Operations page(*window);
  auto started = page.operations.perform("window.start_dragging", nlohmann::json::object());
  ASSERT_FALSE(started.ok());
  // Called with no mouse button down, the request is refused with this exact message.
  EXPECT_EQ(started.error(), "window.start_dragging needs the primary button held down");
}

TEST_F(Win32WindowTest, reads_the_clipboards_text) {
  const std::wstring text = L"echo 視窗 | cat";
  ASSERT_TRUE(OpenClipboard(window->hwnd()));
  EmptyClipboard();
  // The size includes the terminating null. Clipboard data needs movable global memory, and after
  // SetClipboardData succeeds the system owns it.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, data), nullptr);
  CloseClipboard();
  std::optional<std::string> read;
  window->read_clipboard_text([&](std::string got) { read = std::move(got); });
  // Checked without pumping, so the callback ran before read_clipboard_text returned, with the
  // UTF-16 text converted to UTF-8.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, "echo 視窗 | cat");
}

}  // namespace
}  // namespace paneloom::platform::window

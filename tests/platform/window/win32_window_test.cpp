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

int scaled(int pixels, HWND hwnd) { return MulDiv(pixels, static_cast<int>(GetDpiForWindow(hwnd)), 96); }

SIZE window_size(HWND hwnd) {
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

using testing::pump_messages_for;

// Runs the window's messages until `done` holds, within `limit`.
::testing::AssertionResult pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                                      std::source_location where = std::source_location::current()) {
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
    ASSERT_TRUE(made.ok()) << made.error();
    window = std::move(made).value();
    window->on_destroyed([this] { destroyed = true; });
    window->show();
    pump_messages_for(100ms);
  }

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
  EXPECT_EQ(style & (WS_THICKFRAME | WS_CAPTION | WS_MAXIMIZEBOX | WS_MINIMIZEBOX),
            static_cast<DWORD>(WS_THICKFRAME | WS_CAPTION | WS_MAXIMIZEBOX | WS_MINIMIZEBOX));
  // The whole window is client area.
  RECT client{};
  GetClientRect(hwnd, &client);
  const SIZE size = window_size(hwnd);
  EXPECT_EQ(client.right, size.cx);
  EXPECT_EQ(client.bottom, size.cy);

  wchar_t title[64]{};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"Paneloom — 視窗");
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(Win32WindowTest, is_the_configured_size_for_its_dpi_centred_in_the_work_area) {
  const HWND hwnd = window->hwnd();
  const SIZE size = window_size(hwnd);
  EXPECT_EQ(size.cx, scaled(1000, hwnd));
  EXPECT_EQ(size.cy, scaled(680, hwnd));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  EXPECT_LE(std::abs((frame.left - monitor.rcWork.left) - (monitor.rcWork.right - frame.right)), 1);
  EXPECT_LE(std::abs((frame.top - monitor.rcWork.top) - (monitor.rcWork.bottom - frame.bottom)), 1);
}

TEST_F(Win32WindowTest, keeps_its_minimum_size) {
  const HWND hwnd = window->hwnd();
  MINMAXINFO limits{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, scaled(480, hwnd));
  EXPECT_EQ(limits.ptMinTrackSize.y, scaled(320, hwnd));

  SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  const SIZE size = window_size(hwnd);
  EXPECT_EQ(size.cx, scaled(480, hwnd));
  EXPECT_EQ(size.cy, scaled(320, hwnd));
}

TEST_F(Win32WindowTest, answers_hit_tests_with_its_border_drag_region_and_page) {
  const HWND hwnd = window->hwnd();
  const SIZE size = window_size(hwnd);
  window->set_drag_regions({RECT{0, 0, size.cx, scaled(36, hwnd)}});
  EXPECT_EQ(hit(0, 0), HTTOPLEFT);
  EXPECT_EQ(hit(size.cx - 1, size.cy - 1), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(0, size.cy / 2), HTLEFT);
  EXPECT_EQ(hit(size.cx / 2, 0), HTTOP);
  EXPECT_EQ(hit(size.cx / 2, scaled(20, hwnd)), HTCAPTION);
  EXPECT_EQ(hit(size.cx / 2, size.cy / 2), HTCLIENT);
}

TEST_F(Win32WindowTest, maximises_restores_and_toggles) {
  const HWND hwnd = window->hwnd();
  const SIZE restored = window_size(hwnd);
  EXPECT_FALSE(window->is_maximized());

  window->maximize();
  pump_messages_for(50ms);
  ASSERT_TRUE(window->is_maximized());
  EXPECT_TRUE(IsZoomed(hwnd));
  // Inset by the frame the maximised window reaches past the monitor with, and without a border.
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  RECT client{};
  GetClientRect(hwnd, &client);
  const UINT dpi = GetDpiForWindow(hwnd);
  const int inset = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
  EXPECT_EQ(client.right, frame.right - frame.left - 2 * inset);
  const RECT content = window->content_bounds();
  EXPECT_TRUE(EqualRect(&content, &client));
  POINT corner{0, 0};
  ClientToScreen(hwnd, &corner);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTCLIENT);

  window->unmaximize();
  pump_messages_for(50ms);
  EXPECT_FALSE(window->is_maximized());
  EXPECT_EQ(window_size(hwnd).cx, restored.cx);
  EXPECT_EQ(window_size(hwnd).cy, restored.cy);
  window->unmaximize();  // not maximised: nothing changes
  EXPECT_FALSE(window->is_maximized());
  EXPECT_FALSE(IsIconic(hwnd));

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

TEST_F(Win32WindowTest, the_page_lies_inside_the_border_unless_maximised) {
  const HWND hwnd = window->hwnd();
  std::vector<RECT> layouts;
  window->on_layout([&](RECT content) { layouts.push_back(content); });
  const RECT content = window->content_bounds();
  const int edge = scaled(4, hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(content.left, edge);
  EXPECT_EQ(content.top, edge);
  EXPECT_EQ(content.right, client.right - edge);
  EXPECT_EQ(content.bottom, client.bottom - edge);

  SetWindowPos(hwnd, nullptr, 0, 0, scaled(800, hwnd), scaled(600, hwnd), SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_FALSE(layouts.empty());
  EXPECT_EQ(layouts.back().right, scaled(800, hwnd) - edge);
  EXPECT_EQ(layouts.back().bottom, scaled(600, hwnd) - edge);
}

TEST_F(Win32WindowTest, tells_each_new_size_at_96_dpi) {
  const HWND hwnd = window->hwnd();
  std::vector<std::pair<int, int>> sizes;
  shell::NativeWindowEvents events;
  events.resized = [&](int width, int height) { sizes.emplace_back(width, height); };
  window->set_events(std::move(events));
  SetWindowPos(hwnd, nullptr, 0, 0, scaled(800, hwnd), scaled(600, hwnd), SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes.back(), std::make_pair(800, 600));
  // The same size again is no news.
  SetWindowPos(hwnd, nullptr, 0, 0, scaled(800, hwnd), scaled(600, hwnd), SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(sizes.size(), 1u);
  // Maximising may settle in more than one step; the last news is the maximised size.
  window->maximize();
  pump_messages_for(50ms);
  ASSERT_GE(sizes.size(), 2u);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
  EXPECT_EQ(sizes.back(), std::make_pair(MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi)));
  EXPECT_NE(sizes.back(), std::make_pair(800, 600));
}

TEST_F(Win32WindowTest, tells_when_it_moved) {
  int moves = 0;
  window->on_moved([&] { ++moves; });
  RECT frame{};
  GetWindowRect(window->hwnd(), &frame);
  SetWindowPos(window->hwnd(), nullptr, frame.left + 40, frame.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_GE(moves, 1);
  const int after_move = moves;
  SetWindowPos(window->hwnd(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(moves, after_move);
}

TEST_F(Win32WindowTest, a_close_nobody_answers_for_closes_at_once) {
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until([&] { return destroyed; }, 2s)) << "the window was not destroyed";
  EXPECT_EQ(window->hwnd(), nullptr);
}

// The window operations on this window, with the events they emit into the page.
struct Operations {
  explicit Operations(Win32Window& window)
      : operations(window, [this](std::string_view name, std::string) { emitted.emplace_back(name); }) {}

  void listen(const char* event) {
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
  pump_messages_for(300ms);
  EXPECT_EQ(page.emitted, std::vector<std::string>{"window.close_requested"});
  EXPECT_FALSE(destroyed);
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);  // asked once only
  ASSERT_TRUE(pump_until([&] { return destroyed; }, 5s)) << "the window was not closed after the wait";
  EXPECT_EQ(page.emitted.size(), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST_F(Win32WindowTest, the_page_closes_the_window_it_was_asked_to) {
  Operations page(*window);
  page.listen("window.close_requested");
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  pump_messages_for(100ms);
  ASSERT_FALSE(destroyed);
  ASSERT_TRUE(page.operations.perform("window.close", nlohmann::json::object()).ok());
  EXPECT_TRUE(destroyed);
  // The wait's timer went with the window: nothing fires later.
  pump_messages_for(1700ms);
}

TEST_F(Win32WindowTest, a_close_the_page_does_not_listen_for_closes_at_once) {
  Operations page(*window);
  PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until([&] { return destroyed; }, 2s)) << "the window was not destroyed";
  EXPECT_TRUE(page.emitted.empty());
}

// At logout the system ends the process once the window has answered its end of session.
TEST_F(Win32WindowTest, the_end_of_the_session_waits_for_the_page_to_close_the_window) {
  Operations page(*window);
  page.listen("window.close_requested");
  static Operations* closing = nullptr;
  static bool closed_by_page = false;
  closing = &page;
  closed_by_page = false;
  // The page's answer comes through the window's messages, as the web view's do.
  SetTimer(window->hwnd(), 77, 100, [](HWND hwnd, UINT, UINT_PTR timer, DWORD) {
    KillTimer(hwnd, timer);
    closed_by_page = closing->operations.perform("window.close", nlohmann::json::object()).ok();
  });
  EXPECT_EQ(SendMessageW(window->hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window->hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(destroyed) << "the end of the session was answered before the window closed";
  EXPECT_TRUE(closed_by_page) << "the page's own close was not taken";
  EXPECT_EQ(page.emitted, std::vector<std::string>{"window.close_requested"});
}

TEST_F(Win32WindowTest, the_end_of_the_session_closes_a_window_the_page_does_not_close_after_the_wait) {
  Operations page(*window);
  page.listen("window.close_requested");
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(window->hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(destroyed) << "the end of the session was answered before the window closed";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST_F(Win32WindowTest, a_session_end_that_was_called_off_leaves_the_window) {
  SendMessageW(window->hwnd(), WM_ENDSESSION, FALSE, 0);
  pump_messages_for(100ms);
  EXPECT_FALSE(destroyed);
}

TEST_F(Win32WindowTest, dragging_needs_the_primary_button_held) {
  Operations page(*window);
  auto started = page.operations.perform("window.start_dragging", nlohmann::json::object());
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "window.start_dragging needs the primary button held down");
}

TEST_F(Win32WindowTest, reads_the_clipboards_text) {
  const std::wstring text = L"echo 視窗 | cat";
  ASSERT_TRUE(OpenClipboard(window->hwnd()));
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, data), nullptr);
  CloseClipboard();
  std::optional<std::string> read;
  window->read_clipboard_text([&](std::string got) { read = std::move(got); });
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, "echo 視窗 | cat");
}

}  // namespace
}  // namespace paneloom::platform::window

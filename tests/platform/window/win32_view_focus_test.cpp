/*
 * Exercises Win32ViewFocus against real windows. watch attaches to a window and calls the callback
 * each time the focus should move into the view, and view_shown tells it that the view exists. The
 * fixture makes a watched window and another one, shows the watched one and waits until it is
 * active. Each test then drives activation, focus, minimising or restoring through Win32 calls,
 * pumping messages until the count of moves changes.
 */
#include "platform/window/win32_view_focus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/eventually.h"
#include "support/win32_message_pump.h"

namespace paneloom::platform::window {
namespace {

using namespace std::chrono_literals;

HWND plain_window(const wchar_t* title) {
  // Registered once per process with the default window procedure; every test window reuses this
  // class.
  static const ATOM window_class = [] {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"PaneloomViewFocusTest";
    return RegisterClassExW(&description);
  }();
  return CreateWindowExW(0, MAKEINTATOM(window_class), title, WS_OVERLAPPEDWINDOW, 100, 100, 400, 300,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

::testing::AssertionResult pump_until(const std::function<bool()>& done) {
  // Keeps pumping, so that posted messages such as activation arrive, until done holds or
  // eventually gives up.
  return testing::eventually([&] {
    testing::pump_messages();
    return done();
  });
}

class Win32ViewFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = plain_window(L"watched");
    other = plain_window(L"other");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);
    // Watches before showing, so the window's first activation passes through the watcher.
    focus = Win32ViewFocus::watch(window, [this] { ++moves; });
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(pump_until([this] { return GetActiveWindow() == window; }));
  }
  void TearDown() override {
    // The watcher is released first, while the window it watches still exists.
    focus.reset();
    DestroyWindow(other);
    DestroyWindow(window);
    testing::pump_messages();
  }

  HWND window = nullptr;
  HWND other = nullptr;
  int moves = 0;
  std::unique_ptr<Win32ViewFocus> focus;
};

TEST_F(Win32ViewFocusTest, the_shown_view_takes_the_focus_of_the_active_window) {
  // Activation already happened in SetUp, yet nothing moves until view_shown.
  testing::pump_messages_for(50ms);
  EXPECT_EQ(moves, 0) << "there is no view to move the focus to yet";
  focus->view_shown();
  // No pumping comes between these calls, so view_shown moves the focus at once.
  EXPECT_EQ(moves, 1);
}

TEST_F(Win32ViewFocusTest, activating_the_window_again_moves_the_focus_into_the_view) {
  focus->view_shown();
  // Resets the count so that only the moves caused by what follows are counted.
  moves = 0;
  ShowWindow(other, SW_SHOW);
  SetActiveWindow(other);
  ASSERT_TRUE(pump_until([this] { return GetActiveWindow() == other; }));
  EXPECT_EQ(moves, 0) << "the window was left, not activated";
  SetActiveWindow(window);
  EXPECT_TRUE(pump_until([this] { return moves > 0; }));
}

TEST_F(Win32ViewFocusTest, the_window_getting_the_focus_moves_it_into_the_view) {
  focus->view_shown();
  moves = 0;
  // Clears the focus first, so that SetFocus(window) is a real change of focus.
  SetFocus(nullptr);
  SetFocus(window);
  EXPECT_TRUE(pump_until([this] { return moves > 0; }));
}

TEST_F(Win32ViewFocusTest, a_minimised_window_keeps_no_focus_until_it_is_restored) {
  focus->view_shown();
  moves = 0;
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(pump_until([this] { return IsIconic(window) != FALSE; }));
  // Pumps a little longer so late messages arrive; none may move the focus while the window is
  // minimised.
  testing::pump_messages_for(50ms);
  EXPECT_EQ(moves, 0);
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(pump_until([this] { return moves > 0 && IsIconic(window) == FALSE; }));
}

}  // namespace
}  // namespace paneloom::platform::window

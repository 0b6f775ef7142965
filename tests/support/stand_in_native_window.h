#pragma once
// A native window for tests: records what the window operations ask of it, and lets the test play
// the system (presses, the button's state, the close wait's timer, the clipboard).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/native_window.h"

namespace paneloom::testing {

class StandInNativeWindow final : public shell::NativeWindow {
 public:
  bool is_maximized() const override { return maximized; }
  void minimize() override { calls.push_back("minimize"); }
  void maximize() override {
    calls.push_back("maximize");
    maximized = true;
  }
  void unmaximize() override {
    calls.push_back("unmaximize");
    maximized = false;
  }
  void close() override {
    calls.push_back("close");
    closed = true;
  }
  bool primary_button_down() const override { return button_down; }
  void begin_move(const shell::PointerPress& press) override { moves.push_back(press); }
  shell::DoubleClickLimits double_click_limits() const override { return limits; }
  std::optional<shell::PointerPress> press_now() const override { return current_press; }
  void start_close_wait(std::chrono::milliseconds wait, std::function<void()> over) override {
    close_waits.push_back(wait);
    close_wait_over = std::move(over);
  }
  void cancel_close_wait() override { close_wait_over = nullptr; }
  void read_clipboard_text(std::function<void(std::string)> done) override { done(clipboard); }

  // The system's side.
  const shell::NativeWindowEvents& events() const { return events_; }
  void press(shell::PointerPress at) {
    button_down = true;
    if (events_.pressed) events_.pressed(at);
  }
  void release(unsigned button = 1) {
    button_down = false;
    if (events_.released) events_.released(button);
  }
  /**
   * The system's close (its button, the window manager): true when the window stays open for the
   * page; otherwise it closes, as the real windows do.
   */
  bool system_close() {
    if (events_.close_requested && events_.close_requested()) return true;
    close();
    return false;
  }
  /** The close wait's timer fires. */
  void wait_over() {
    auto over = std::move(close_wait_over);
    close_wait_over = nullptr;
    if (over) over();
  }

  bool maximized = false;
  bool closed = false;
  bool button_down = false;
  shell::DoubleClickLimits limits{400, 5};
  std::optional<shell::PointerPress> current_press;  // for a window that does not see presses
  std::string clipboard;
  std::vector<std::string> calls;
  std::vector<shell::PointerPress> moves;
  std::vector<std::chrono::milliseconds> close_waits;
  std::function<void()> close_wait_over;
};

}  // namespace paneloom::testing
